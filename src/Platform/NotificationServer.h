// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

// The desktop notification server (org.freedesktop.Notifications) on the session bus. Calls never block
// and log nothing: a failed post hands its reason to the caller.
class NotificationServer : public QObject {
    Q_OBJECT
  public:
    struct Notification {
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label …
        QVariantMap hints;
        QString appIcon;        // an icon name of the theme; empty for none
        QImage image;           // sent as image data (servers prefer it to the icon name); null for none
        int expireTimeout = -1; // milliseconds; -1 the server's default, 0 until the user acts
    };
    // The "image-data" hint's form (iiibiiay): 8-bit RGBA rows.
    struct ImageData {
        int width = 0;
        int height = 0;
        int rowStride = 0;
        bool hasAlpha = true;
        int bitsPerSample = 8;
        int channels = 4;
        QByteArray data;
        static ImageData from(const QImage& image);
    };

    explicit NotificationServer(QDBusConnection bus, QObject* parent = nullptr);
    ~NotificationServer() override;

    // Posts (or, with a replacesId, updates) a notification; done gets the server's id, or why there is none.
    void notify(uint32_t replacesId, const Notification& notification,
                std::function<void(Result<uint32_t>)> done);
    void closeNotification(uint32_t id);
    // The server's capabilities, asked once per server; empty without a server.
    void capabilities(std::function<void(const QStringList&)> done);

  signals:
    // The current server's own signals; ids belong to that server only.
    void invoked(uint32_t id, const QString& actionKey);
    void closed(uint32_t id, uint32_t reason);
    // The server went away or another took its place: every id it gave is void.
    void serverChanged();

  private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

  private:
    void ownerChanged();

    QDBusConnection connection;
    QDBusServiceWatcher* watcher = nullptr;
    std::optional<QStringList> knownCapabilities;
    std::vector<std::function<void(const QStringList&)>> waitingForCapabilities;
    uint64_t serverGeneration = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationServer::ImageData& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationServer::ImageData& image);
Q_DECLARE_METATYPE(NotificationServer::ImageData)
