// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the desktop offers for notifications: whether a notification server owns its name on the bus,
// and the desktop's own notification settings, started with a fixed argument list.
namespace DesktopNotificationSettings {

inline constexpr const char* serviceName = "org.freedesktop.Notifications";

// Asks the bus without blocking; done gets whether the name has an owner (false when the bus fails).
void isServerPresent(const QDBusConnection& bus, QObject* context, std::function<void(bool)> done);

// The program and arguments of the first settings tool installed; none when there is none.
struct Command {
    QString program;
    QStringList arguments;
};
std::optional<Command> settingsCommand();
// Starts it detached; false when nothing could be started.
bool openSettings();

} // namespace DesktopNotificationSettings
