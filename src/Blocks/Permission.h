// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A permission of the application the system may grant or withhold. On Linux desktops only notifications
// are one: they need a notification server.
enum class Permission { notifications };

QString rawValue(Permission permission);
QString title(Permission permission);
QString symbolName(Permission permission);
