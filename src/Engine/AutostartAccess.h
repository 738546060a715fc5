// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// The application's launch-at-login registration.
enum class AutostartStatus {
    notRegistered,
    enabled,
    notFound, // the program the entry would start is not installed
};

// The login-item operations the windows use. The shell hands in the real ones; left as they are, they
// touch nothing, so a window built on its own (a test, a gallery) never changes the user's autostart.
struct AutostartAccess {
    std::function<AutostartStatus()> status = [] { return AutostartStatus::notRegistered; };
    std::function<void(bool)> setLaunchAtLogin = [](bool) {};
};
