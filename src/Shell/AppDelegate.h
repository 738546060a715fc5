// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/SettingsPane.h"
#include "Engine/Shortcut.h"
#include "Shell/LaunchAtLogin.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

struct PanelPresence;
class AppComposition;
class AppModel;
class OnboardingWindow;
class QWidget;
class SettingsStore;
class SettingsWindow;
class StatusItemController;

// The running application around the engine: builds everything at launch, stops the keep-awake state
// at quit, opens the popover on reopen, and owns the long-lived interface objects.
class AppDelegate : public QObject {
    Q_OBJECT
  public:
    // The model is taken from the composition only when the launch or a quit needs it.
    explicit AppDelegate(AppComposition& composition);
    ~AppDelegate() override;

    void start();
    void shutdown();
    // Opens the popover when no window is visible.
    void reopen(bool hasVisibleWindows);

    // A start or stop from outside (the launcher's actions, vellmoractl): confirmed as the shortcut is,
    // where no panel shows the owl's state, once the panel has answered.
    void confirmOutsideChange();

    // The settings window (Ctrl+, on every window of ours).
    void openSettings();

    // No pane: the pane last shown.
    void showSettings(std::optional<SettingsPane> pane);
    void showOnboarding();
    void resetAll();

    // The walkthrough's end: it counts as completed, and the launch-at-login choice is applied only
    // where it differs from whether the login item is enabled now.
    static void completeOnboarding(SettingsStore& settings, bool launchAtLogin, AutostartStatus status,
                                   const std::function<void(bool)>& setLaunchAtLogin);

    // Present once start() ran.
    StatusItemController* statusItem() const { return statusItemController.get(); }
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
    // Present while the walkthrough is open.
    OnboardingWindow* onboardingWindow() const { return onboardingWindow_.get(); }

    // Whether one of the application's own windows (not the popover or the toast) is on screen.
    static bool hasVisibleWindows();

  private:
    void logLaunch();
    void confirmToggle();
    void presenceChanged(const PanelPresence& presence);
    void updateOnboardingReach();
    // The stored shortcut where pressing it toggles now; none while the desktop has not bound it.
    std::optional<Shortcut> workingShortcut();
    // Ctrl+, Ctrl+W and Ctrl+Q on one of our windows.
    void installShortcuts(QWidget* window);
    void presentOnboarding();
    void dropOnboarding();
    AppModel& model();

    AppComposition& composition;

    std::unique_ptr<StatusItemController> statusItemController;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<OnboardingWindow> onboardingWindow_;
    bool confirmationPending = false;
};
