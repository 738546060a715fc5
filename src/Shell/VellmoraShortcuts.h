// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// The three automation actions as the desktop offers them: the launcher's actions of the desktop
// entry and vellmoractl. "%1" in a phrase stands for the application's name.
namespace VellmoraShortcuts {

struct AppShortcut {
    const char* actionTitle;
    std::array<const char*, 2> phrases; // the second may be absent
    const char* shortTitle;
    const char* symbolName;
    const char* command; // the vellmoractl command that runs the action with its defaults
};

inline constexpr std::array<AppShortcut, 3> appShortcuts{{
    {"Keep Computer Awake",
     {"Keep my computer awake with %1", "Start %1"},
     "Keep Computer Awake",
     "eye.fill",
     "start"},
    {"Stop Keeping Computer Awake",
     {"Stop %1", "Let my computer sleep with %1"},
     "Stop Keeping Awake",
     "moon.zzz.fill",
     "stop"},
    {"Is Computer Kept Awake",
     {"Is %1 keeping my computer awake", nullptr},
     "Is Computer Kept Awake",
     "questionmark.circle",
     "status"},
}};

} // namespace VellmoraShortcuts
