// SPDX-License-Identifier: MIT
#include "Settings/SettingsNavigation.h"

// Gives each settings pane its title and its icon name, through two switches without a default, so
// a compiler that warns about unhandled cases points to both when a pane is added.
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
    // Reached only with a value outside the listed cases.
    return {};
}

QString SettingsNavigation::symbol(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("emblem-system-symbolic");
    case SettingsPane::rules:
        return QStringLiteral("thunderbolt-symbolic");
    case SettingsPane::safety:
        return QStringLiteral("security-high-symbolic");
    case SettingsPane::about:
        return QStringLiteral("dialog-information-symbolic");
    }
    return {};
}
