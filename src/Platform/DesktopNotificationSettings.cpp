// SPDX-License-Identifier: MIT
#include "Platform/DesktopNotificationSettings.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

// Asks the bus daemon whether the notification name has an owner and hands the answer to done.
// Without a connection done runs at once, before this returns; otherwise it runs later from the
// event loop. The watcher belongs to context, so if that is destroyed first, done is never called.
void DesktopNotificationSettings::isServerPresent(const QDBusConnection& bus, QObject* context,
                                                  std::function<void(bool)> done) {
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon) return done(false);
    const QDBusPendingCall call =
        daemon->asyncCall(QStringLiteral("NameHasOwner"), QString::fromLatin1(serviceName));
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        const QDBusPendingReply<bool> reply = *watcher;
        // Deferred, because this runs inside the watcher's own signal.
        watcher->deleteLater();
        done(!reply.isError() && reply.value());
    });
}
