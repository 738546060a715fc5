// SPDX-License-Identifier: MIT
#include "Blocks/Permission.h"

// Maps each permission to a fixed identifier, a display title and an icon name through three
// parallel switches. None has a default case, so a compiler that warns about unhandled enumerators
// can point out a newly added permission here. The return after each switch covers values outside
// the enumerators and gives a null string.
QString rawValue(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        return QStringLiteral("accessibility");
    case Permission::screenRecording:
        return QStringLiteral("screenRecording");
    case Permission::notifications:
        return QStringLiteral("notifications");
    }
    return {};
}

QString title(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        return QStringLiteral("Accessibility");
    case Permission::screenRecording:
        return QStringLiteral("Screen Recording");
    case Permission::notifications:
        return QStringLiteral("Notifications");
    }
    return {};
}

QString symbolName(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        return QStringLiteral("accessibility");
    case Permission::screenRecording:
        return QStringLiteral("rectangle.dashed.badge.record");
    case Permission::notifications:
        return QStringLiteral("bell.badge");
    }
    return {};
}
