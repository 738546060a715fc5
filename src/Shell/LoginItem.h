// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The application's launch-at-login registration.
enum class LoginItemStatus {
    notRegistered,
    enabled,
    // Never reported by the autostart entry; kept so every caller handles the full set of states.
    requiresApproval,
    notFound,
};

// Registers (true) or unregisters (false) the application to launch at login. A failure is logged
// and otherwise ignored.
void setLaunchAtLogin(bool enabled);
LoginItemStatus launchAtLoginStatus();
