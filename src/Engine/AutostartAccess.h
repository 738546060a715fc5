// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// The application's launch-at-login registration.
enum class AutostartStatus {
    notRegistered,
    enabled,
    // Never reported by the autostart entry; kept so every caller handles the full set of states.
    requiresApproval,
    notFound,
};

// The login-item operations the windows use. The shell hands in the real ones; left as they are, they
// touch nothing, so a window built on its own (a test, a gallery) never changes the user's autostart.
struct AutostartAccess {
    std::function<AutostartStatus()> status = [] { return AutostartStatus::notRegistered; };
    std::function<void(bool)> setLaunchAtLogin = [](bool) {};
    // The autostart entry never waits for approval, so there is no settings page to open.
    std::function<void()> openAutostartSettings = [] {};
};
