// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// The three automation actions as the desktop offers them: the launcher's actions of the desktop
// entry and vellmoractl.
namespace VellmoraShortcuts {

struct AppShortcut {
    const char* actionTitle;
    const char* command; // the vellmoractl command that runs the action with its defaults
};

inline constexpr std::array<AppShortcut, 3> appShortcuts{{
    {"Keep Computer Awake", "start"},
    {"Stop Keeping Computer Awake", "stop"},
    {"Is Computer Kept Awake", "status"},
}};

} // namespace VellmoraShortcuts
