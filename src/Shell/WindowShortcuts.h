// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

// The application's commands as keyboard shortcuts of one of its windows, as Linux applications offer
// them without a menu bar: Ctrl+, opens the settings, Ctrl+W closes the window, Ctrl+Q quits. Text
// fields keep Qt's own editing shortcuts.
namespace WindowShortcuts {

struct Actions {
    std::function<void()> openSettings;
    std::function<void()> terminate;
};

void install(QWidget* window, const Actions& actions);

} // namespace WindowShortcuts
