// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

// Whether the desktop has a notification server: one owns its name on the bus.
namespace DesktopNotificationSettings {

inline constexpr const char* serviceName = "org.freedesktop.Notifications";

// Asks the bus without blocking; done gets whether the name has an owner (false when the bus fails).
void isServerPresent(const QDBusConnection& bus, QObject* context, std::function<void(bool)> done);

} // namespace DesktopNotificationSettings
