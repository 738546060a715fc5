// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DeadlineScheduling.h"
#include "Engine/NotificationPosting.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class NotificationServer;

// Posts the three notifications through the desktop's notification server and turns the user's answer
// into a NotificationAction. The server has no delayed delivery, so the ending warning waits on our own
// deadline timer; ids the server gives are kept per request identifier so a new post replaces the old.
class UserNotifier : public NotificationPosting {
    Q_OBJECT
  public:
    using Clock = std::function<QDateTime()>;

    // Without a timer a wall-clock DeadlineTimer is used; without a clock, the current time.
    explicit UserNotifier(QDBusConnection sessionBus = QDBusConnection::sessionBus(),
                          std::unique_ptr<DeadlineScheduling> warningTimer = nullptr, Clock now = {});
    ~UserNotifier() override;

    void registerCategories() override;
    void postBatteryStop(int percent) override;
    void scheduleEndingWarning(const QDateTime& end) override;
    void cancelEndingWarning() override;
    void postLowPowerHint() override;

    void handle(const QString& actionIdentifier);

    // The bundle identifier followed by the suffix.
    static QString identifier(const char* suffix);

  private:
    struct Request {
        QString identifier;
        QString title;
        QString body;
        QString category; // empty: no buttons
        bool sound = false;
        bool persistent = false; // stays until the user acts, or we withdraw it
    };

    void add(const Request& request);
    void send(const Request& request, uint64_t generation, const QStringList& capabilities);
    void remove(const QString& requestIdentifier);
    QStringList actionsFor(const QString& category, const QStringList& capabilities) const;
    void actionInvoked(uint32_t id, const QString& actionKey);
    void notificationClosed(uint32_t id);

    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<DeadlineScheduling> warningTimer;
    Clock now;
    bool isDelegate = false;
    std::map<QString, QStringList> categories; // category → action identifiers, in button order
    std::map<QString, uint32_t> idByRequest;   // the server's id of each request still shown
    std::map<QString, uint64_t> generation;    // bumped by every post or removal of a request
    QString iconName;                          // the installed application icon, or empty
    QImage iconImage;                          // the owl sent along with every post, drawn once
    const QImage& owl();
};
