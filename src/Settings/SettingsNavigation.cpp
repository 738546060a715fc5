// SPDX-License-Identifier: MIT
#include "Settings/SettingsNavigation.h"

// Maps a pane to the name shown in the sidebar and above the detail, and to the symbol drawn
// beside it; both are fixed strings.
QString SettingsNavigation::title(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::rules:
        return QStringLiteral("Rules");
    case SettingsPane::safety:
        return QStringLiteral("Safety");
    case SettingsPane::about:
        return QStringLiteral("About");
    }
    // Reached only by a value without a case. Having no default lets compilers warn about an
    // unhandled pane.
    return {};
}

QString SettingsNavigation::symbol(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("gearshape.fill");
    case SettingsPane::rules:
        return QStringLiteral("bolt.fill");
    case SettingsPane::safety:
        return QStringLiteral("shield.lefthalf.filled");
    case SettingsPane::about:
        return QStringLiteral("info.circle.fill");
    }
    return {};
}
