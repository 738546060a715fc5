// SPDX-License-Identifier: MIT
#include "Platform/NotificationServer.h"

#include "Platform/Identity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int callTimeoutMs = 5000;
constexpr int serverDefaultExpiry = -1;

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}
} // namespace

NotificationServer::NotificationServer(QDBusConnection bus, QObject* parent)
    : QObject(parent), connection(std::move(bus)) {
    // Signals are broadcast; subscribing to the well-known name keeps out other senders and follows the
    // name to a restarted server. Subscribed before anything is posted, so a quick answer is not missed.
    connection.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                       SLOT(actionInvoked(uint, QString)));
    connection.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                       SLOT(notificationClosed(uint, uint)));
    watcher = new QDBusServiceWatcher(service, connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { ownerChanged(); });
}

NotificationServer::~NotificationServer() = default;

void NotificationServer::notify(uint32_t replacesId, const Notification& notification,
                                std::function<void(std::optional<uint32_t>)> done) {
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    call << QString::fromLatin1(Identity::appName) << replacesId
         << QString::fromLatin1(Identity::bundleIdentifier) << notification.summary << notification.body
         << notification.actions << notification.hints << int32_t(serverDefaultExpiry);
    const uint64_t generation = serverGeneration;
    auto* pending = new QDBusPendingCallWatcher(connection.asyncCall(call, callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, pending, generation, done = std::move(done)] {
                pending->deleteLater();
                QDBusPendingReply<uint32_t> reply = *pending;
                // An id from a server that has since gone means nothing to the one there now.
                if (reply.isError() || generation != serverGeneration) {
                    if (done) done(std::nullopt);
                    return;
                }
                if (done) done(reply.value());
            });
}

void NotificationServer::closeNotification(uint32_t id) {
    QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
    call << id;
    connection.asyncCall(call, callTimeoutMs);
}

void NotificationServer::capabilities(std::function<void(const QStringList&)> done) {
    if (knownCapabilities) {
        done(*knownCapabilities);
        return;
    }
    waitingForCapabilities.push_back(std::move(done));
    if (waitingForCapabilities.size() > 1) return; // already asked
    const uint64_t generation = serverGeneration;
    auto* pending = new QDBusPendingCallWatcher(
        connection.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, generation] {
        pending->deleteLater();
        QDBusPendingReply<QStringList> reply = *pending;
        const QStringList caps = reply.isError() ? QStringList() : reply.value();
        // Without a server nothing is remembered, so the next server is asked.
        if (!reply.isError() && generation == serverGeneration) knownCapabilities = caps;
        auto waiting = std::move(waitingForCapabilities);
        waitingForCapabilities.clear();
        for (auto& fn : waiting)
            fn(caps);
    });
}

void NotificationServer::actionInvoked(uint id, const QString& actionKey) {
    emit invoked(id, actionKey);
}

void NotificationServer::notificationClosed(uint id, uint reason) {
    emit closed(id, reason);
}

void NotificationServer::ownerChanged() {
    ++serverGeneration;
    knownCapabilities.reset();
    emit serverChanged();
}
