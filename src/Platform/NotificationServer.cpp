// SPDX-License-Identifier: MIT
#include "Platform/NotificationServer.h"

#include "Platform/BusError.h"
#include "Platform/Identity.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {
// Posts, updates and closes desktop notifications over D-Bus and relays the server's signals.
// Calls go out asynchronously, and replies that matter come back through a QDBusPendingCallWatcher
// owned by the object, so destroying the object drops the callbacks still waiting.
// serverGeneration ties answers to a server: ownerChanged raises it whenever the bus name changes
// hands, while notify() and capabilities() remember the value they started with and compare it
// when the reply arrives.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int callTimeoutMs = 5000;

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}
} // namespace

// The order of the fields is the wire format, so it must stay the same here, in operator>> and in
// the signature noted at ImageData.
QDBusArgument& operator<<(QDBusArgument& argument, const NotificationServer::ImageData& image) {
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationServer::ImageData& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.data;
    argument.endStructure();
    return argument;
}

NotificationServer::ImageData NotificationServer::ImageData::from(const QImage& image) {
    // This format fixes the bytes in memory as R, G, B, A on any machine, which is what the
    // defaults of hasAlpha, bitsPerSample and channels describe.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    ImageData out;
    out.width = rgba.width();
    out.height = rgba.height();
    out.rowStride = int(rgba.bytesPerLine());
    // Makes a deep copy, needed because rgba ends with this function. An image 10 wide and 5 high
    // has a stride of 40 and gives 200 bytes.
    out.data = QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    return out;
}

NotificationServer::NotificationServer(QDBusConnection bus, QObject* parent)
    : QObject(parent), connection(std::move(bus)) {
    // Without the registration QtDBus could not marshal the ImageData that notify() puts into the
    // hints.
    qDBusRegisterMetaType<ImageData>();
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
                                std::function<void(Result<uint32_t>)> done) {
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    // A copy, since the caller's notification is const. An image replaces an "image-data" hint the
    // caller may have set.
    QVariantMap hints = notification.hints;
    if (!notification.image.isNull())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData::from(notification.image)));
    call << QString::fromLatin1(Identity::appName) << replacesId << notification.appIcon
         << notification.summary << notification.body << notification.actions << hints
         << int32_t(notification.expireTimeout);
    const uint64_t generation = serverGeneration;
    auto* pending = new QDBusPendingCallWatcher(connection.asyncCall(call, callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, pending, generation, done = std::move(done)] {
                // Scheduled before the early returns, so the watcher is freed on each path.
                pending->deleteLater();
                if (!done) return;
                QDBusPendingReply<uint32_t> reply = *pending;
                // Checked before the generation, so a call that failed because the server left
                // still reports the bus's own reason.
                if (reply.isError()) return done(busError(reply.reply()));
                // An id from a server that has since gone means nothing to the one there now.
                if (generation != serverGeneration)
                    return done(Error{QStringLiteral("the notification server changed before it answered")});
                done(reply.value());
            });
}

void NotificationServer::closeNotification(uint32_t id) {
    QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
    call << id;
    connection.asyncCall(call, callTimeoutMs);
}

void NotificationServer::capabilities(std::function<void(const QStringList&)> done) {
    // With a remembered list done runs before this method returns; otherwise it runs later from
    // the event loop. Callers must cope with both.
    if (knownCapabilities) {
        done(*knownCapabilities);
        return;
    }
    waitingForCapabilities.push_back(std::move(done));
    // The first caller sends the request and later ones share its reply.
    if (waitingForCapabilities.size() > 1) return; // already asked
    const uint64_t generation = serverGeneration;
    auto* pending = new QDBusPendingCallWatcher(
        connection.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, generation] {
        pending->deleteLater();
        QDBusPendingReply<QStringList> reply = *pending;
        // A failed request still answers everyone waiting, with an empty list.
        const QStringList caps = reply.isError() ? QStringList() : reply.value();
        // Without a server nothing is remembered, so the next server is asked.
        if (!reply.isError() && generation == serverGeneration) knownCapabilities = caps;
        // Moved out before the callbacks run, because one of them may call capabilities() again
        // and would otherwise grow the vector being walked. The clear() makes sure the list is
        // empty, on which the size check that decides whether to ask depends.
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
    // The generation and the cache change before the signal goes out, so a slot that posts again
    // or asks for capabilities already deals with the new state.
    ++serverGeneration;
    knownCapabilities.reset();
    emit serverChanged();
}
