// SPDX-License-Identifier: MIT
#include "Platform/DesktopNotificationSettings.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

// Answers whether a notification server is running and opens the desktop's settings for it. The
// presence check sends a call to the bus daemon and passes the reply to a callback, while the
// settings part looks for a known tool in PATH and starts it. The two parts share no state.
void DesktopNotificationSettings::isServerPresent(const QDBusConnection& bus, QObject* context,
                                                  std::function<void(bool)> done) {
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    // Without a bus, done runs before this function returns; otherwise it runs later from the
    // event loop, so callers must cope with both.
    if (!daemon) return done(false);
    const QDBusPendingCall call =
        daemon->asyncCall(QStringLiteral("NameHasOwner"), QString::fromLatin1(serviceName));
    // With context as parent and receiver, done is not called once context is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        const QDBusPendingReply<bool> reply = *watcher;
        // The watcher is still emitting its signal here, so it must not be deleted at once.
        watcher->deleteLater();
        done(!reply.isError() && reply.value());
    });
}

std::optional<DesktopNotificationSettings::Command> DesktopNotificationSettings::settingsCommand() {
    // Best first: GNOME's panel, then Plasma's module in either of its launchers.
    const Command candidates[] = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
        {QStringLiteral("kcmshell6"), {QStringLiteral("kcm_notifications")}},
        {QStringLiteral("kcmshell5"), {QStringLiteral("kcm_notifications")}},
    };
    for (const Command& candidate : candidates) {
        const QString path = QStandardPaths::findExecutable(candidate.program);
        // The full path found replaces the bare name, so openSettings() starts exactly this file.
        if (!path.isEmpty()) return Command{path, candidate.arguments};
    }
    return std::nullopt;
}

bool DesktopNotificationSettings::openSettings() {
    const std::optional<Command> command = settingsCommand();
    return command && QProcess::startDetached(command->program, command->arguments);
}
