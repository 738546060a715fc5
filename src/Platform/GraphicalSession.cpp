// SPDX-License-Identifier: MIT
#include "Platform/GraphicalSession.h"

namespace GraphicalSession {

// True as soon as one platform in the list could start. With "wayland;xcb" and only DISPLAY set,
// wayland is passed over and xcb succeeds.
bool isAvailable(const QProcessEnvironment& environment, const QStringList& arguments) {
    QString chosen = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // Skips the program name, and stops one short so that a trailing "-platform" without a value
    // is ignored. Later matches overwrite earlier ones.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform"))
            chosen = arguments.at(i + 1);
    const QStringList platforms = chosen.isEmpty()
                                      ? QStringList{QStringLiteral("xcb"), QStringLiteral("wayland")}
                                      : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A variable set to nothing counts as unset.
    const bool hasX11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool hasWayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    for (const QString& entry : platforms) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed(); // "xcb:option=value"
        if (name == QLatin1String("xcb")) {
            if (hasX11) return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (hasWayland) return true;
        } else {
            return true;
        }
    }
    return false;
}

// Either sign is enough, so this can be true while WAYLAND_DISPLAY is unset.
bool isWayland(const QProcessEnvironment& environment) {
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
}

// Compares whole elements without regard to case: "ubuntu:GNOME" matches, "GNOME-Classic" alone
// does not.
bool isGnome(const QProcessEnvironment& environment) {
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

} // namespace GraphicalSession
