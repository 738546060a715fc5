// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AutostartAccess.h"
#include "Engine/SettingsPane.h"
#include "Settings/SettingsNavigation.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppModel;
class QMainWindow;
class SettingsStore;
class QWidget;
class SettingsView;

// Owns the settings window for the life of the process. Closing the window only hides it; the next
// show() brings back the same window on the pane last used, at the place it was left.
class SettingsWindow {
  public:
    explicit SettingsWindow(AppModel& model, AutostartAccess autostart = {});
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // Shows the window on pane, or on the current pane when none is given, and brings it to the front.
    void show(std::optional<SettingsPane> pane = std::nullopt);

    SettingsNavigation& navigation() { return nav; }
    QMainWindow* window() const;
    SettingsView* view() const { return content; }

  private:
    class Window;
    void restoreFrameOrCenter();
    void saveFrame();

    SettingsNavigation nav;
    SettingsStore& settings; // keeps the frame with the settings
    std::unique_ptr<Window> win;
    SettingsView* content;
};
