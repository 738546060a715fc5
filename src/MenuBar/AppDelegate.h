// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/SettingsPane.h"

#include <QObject>
#include <memory>
#include <optional>

class QMenuBar;
class SettingsWindowController;
class StatusItemController;

// The running application around the engine: builds everything at launch, stops the keep-awake state
// at quit, opens the popover on reopen, and owns the long-lived interface objects.
class AppDelegate : public QObject {
  public:
    AppDelegate();
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Opens the popover when no window is visible; false always, as there is no default handling.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // The main menu's "Settings…" and "About Vellmora".
    void openSettings();
    void openAbout();

    // No pane: the pane last shown.
    void showSettings(std::optional<SettingsPane> pane);
    void showOnboarding();
    void resetAll();

    // Present once the launch got past the test-host check.
    StatusItemController* statusItem() const { return statusItemController.get(); }
    SettingsWindowController* settingsWindow() const { return settingsWindowController.get(); }
    QMenuBar* mainMenu() const { return menu.get(); }

    // Whether one of the application's own windows (not the popover or the toast) is on screen.
    static bool hasVisibleWindows();

  private:
    void logLaunch();

    std::unique_ptr<QMenuBar> menu;
    std::unique_ptr<StatusItemController> statusItemController;
    std::unique_ptr<SettingsWindowController> settingsWindowController;
};
