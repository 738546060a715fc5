// SPDX-License-Identifier: MIT
#include "Blocks/Permission.h"

// Maps a permission to its identifier, heading and icon name. The switches have no default, so a
// compiler can warn of an unhandled enumerator; a value outside the enum gives an empty string.
QString rawValue(Permission permission) {
    switch (permission) {
    case Permission::notifications:
        return QStringLiteral("notifications");
    }
    return {};
}

QString title(Permission permission) {
    switch (permission) {
    case Permission::notifications:
        return QStringLiteral("Notifications");
    }
    return {};
}

QString symbolName(Permission permission) {
    switch (permission) {
    case Permission::notifications:
        return QStringLiteral("preferences-system-notifications-symbolic");
    }
    return {};
}
