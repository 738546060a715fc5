// SPDX-License-Identifier: MIT
#include "Shell/AppDelegate.h"

#include "Shell/AppComposition.h"
#include "Shell/WindowShortcuts.h"

#include "Base/Log.h"
#include "Engine/AppModel.h"
#include "Engine/NotificationPosting.h"
#include "Engine/RulesEngine.h"
#include "Engine/SettingsStore.h"
#include "Engine/StatusTexts.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindow.h"
#include "Platform/MemoryRelief.h"
#include "Settings/RuleEditorDialog.h"
#include "Settings/SettingsView.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppInfo.h"
#include "Style/Toast.h"
#include "Style/WakeOwl.h"
#include "Tray/StatusItemController.h"
#include "Tray/TrayController.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Drawn rather than looked up, so the windows carry the owl also when run from the build folder; drawn
// when the first window opens, since the idle panel icon needs none of it.
void giveWindowsTheOwl() {
    // Shared by the whole process: showSettings() and showOnboarding() both call this each time,
    // and only the first call draws.
    static bool given = false;
    if (given) return;
    given = true;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(WakeOwl::applicationIcon(size)));
    // Set on the application, so windows without an icon of their own take it.
    QApplication::setWindowIcon(icon);
}

} // namespace

AppDelegate::AppDelegate(AppComposition& composition) : composition(composition) {}
// Defined here, where the controllers held by unique_ptr are complete types and can be deleted.
AppDelegate::~AppDelegate() = default;

void AppDelegate::start() {
    AppModel& model = this->model();

    statusItemController = std::make_unique<StatusItemController>(model);
    StatusItemController* item = statusItemController.get();
    connect(item, &StatusItemController::settingsRequested, this,
            [this](SettingsPane pane) { showSettings(pane); });
    connect(item, &StatusItemController::settingsWindowRequested, this, &AppDelegate::openSettings);
    connect(item, &StatusItemController::quitRequested, this, [] { QCoreApplication::quit(); });

    connect(&model, &AppModel::openRequested, this, [this] {
        if (statusItemController) statusItemController->tray().showPopover();
    });
    connect(&model, &AppModel::shortcutToggled, this, &AppDelegate::confirmToggle);
    connect(&model, &AppModel::stateChanged, this, &AppDelegate::updateOnboardingReach);
    TrayController& bar = item->tray();
    connect(&bar, &TrayController::presenceChanged, this, &AppDelegate::presenceChanged);
    presenceChanged(bar.presence());

    model.notifier().registerCategories();
    model.startMonitoring();

    if (!model.settings().hasCompletedOnboarding()) showOnboarding();

    logLaunch();
    // What the launch allocated and freed goes back to the system before the long idle.
    MemoryRelief::afterLaunch();
}

void AppDelegate::logLaunch() {
    if (!Log::app().isInfoEnabled()) return;
    const long milliseconds = static_cast<long>(AppInfo::millisecondsSinceLaunch().value_or(-1));
    // Whether a panel shows the item is logged when the panel answers.
    qCInfo(Log::app, "Launched %ld ms after start", milliseconds);
}

void AppDelegate::confirmToggle() {
    // The popover's headline: while no lock holds it says so, with the owl asleep.
    const PowerAssertionManager& power = model().power();
    const KeepAwakeStatus status{power.isActive(), power.holdsNothing(), std::nullopt, {}};
    Toast::shared().show(status.headline(), status.looksAwake());
}

void AppDelegate::confirmOutsideChange() {
    // Before the launch the panel has not been asked; the launch answers for it.
    const PanelPresence& presence = model().panelPresence();
    if (presence.host == PanelPresence::Host::unknown)
        confirmationPending = true;
    else if (presence.showsNoItem())
        confirmToggle();
}

void AppDelegate::presenceChanged(const PanelPresence& presence) {
    model().setPanelPresence(presence);
    updateOnboardingReach();
    if (!confirmationPending || presence.host == PanelPresence::Host::unknown) return;
    confirmationPending = false;
    if (presence.showsNoItem()) confirmToggle();
}

void AppDelegate::shutdown() {
    if (!statusItemController) return;
    model().stop();
}

void AppDelegate::reopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows && statusItemController) statusItemController->tray().showPopover();
}

void AppDelegate::openSettings() {
    showSettings(std::nullopt);
}

void AppDelegate::showSettings(std::optional<SettingsPane> pane) {
    giveWindowsTheOwl();
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindow>(model(), systemAutostart());
        connect(settingsWindow_->view(), &SettingsView::resetRequested, this, &AppDelegate::resetAll);
        installShortcuts(settingsWindow_->window());
    }
    settingsWindow_->show(pane);
}

void AppDelegate::showOnboarding() {
    giveWindowsTheOwl();
    if (onboardingWindow_) return presentOnboarding();
    AppModel& model = this->model();
    onboardingWindow_ = std::make_unique<OnboardingWindow>(workingShortcut());
    connect(onboardingWindow_.get(), &OnboardingWindow::completed, this, [this, &model](bool launchAtLogin) {
        completeOnboarding(model.settings(), launchAtLogin, launchAtLoginStatus(), setLaunchAtLogin);
        dropOnboarding();
    });
    installShortcuts(onboardingWindow_->window());
    updateOnboardingReach();
    presentOnboarding();
}

std::optional<Shortcut> AppDelegate::workingShortcut() {
    // The walkthrough names the shortcut only where pressing it toggles: a desktop that binds it through
    // its portal may still be deciding, or refuse it.
    AppModel& model = this->model();
    return model.isShortcutAvailable() ? Shortcut::fromRawValue(model.settings().shortcutRawValue())
                                       : std::nullopt;
}

void AppDelegate::updateOnboardingReach() {
    if (!onboardingWindow_) return;
    onboardingWindow_->setReach(workingShortcut(), model().panelPresence());
}

void AppDelegate::installShortcuts(QWidget* window) {
    // The shortcuts belong to the window, and the guarded pointer turns the settings shortcut into
    // a no-op once this object is gone.
    QPointer<AppDelegate> weak(this);
    WindowShortcuts::install(window, {[weak] {
                                          if (weak) weak->openSettings();
                                      },
                                      [] { QCoreApplication::quit(); }});
}

void AppDelegate::presentOnboarding() {
    OnboardingWindow& controller = *onboardingWindow_;
    controller.showWindow();
    QWidget* window = controller.window();
    if (const QScreen* screen = window->screen()) {
        QRect frame(QPoint(), window->frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->raise();
    window->activateWindow();
}

void AppDelegate::dropOnboarding() {
    // The completion runs while the window is closing; the controller and its window go once that is over,
    // and the memory they held is handed back after them.
    if (auto* controller = onboardingWindow_.release()) {
        connect(controller, &QObject::destroyed, this, [] { MemoryRelief::afterWindowClosed(); });
        controller->deleteLater();
    }
}

void AppDelegate::completeOnboarding(SettingsStore& settings, bool launchAtLogin, AutostartStatus status,
                                     const std::function<void(bool)>& setLaunchAtLogin) {
    settings.setHasCompletedOnboarding(true);
    if (launchAtLogin != (status == AutostartStatus::enabled)) setLaunchAtLogin(launchAtLogin);
}

void AppDelegate::resetAll() {
    if (settingsWindow_) settingsWindow_->window()->close();
    model().settings().resetToDefaults();
    showOnboarding();
}

// Goes through the composition each time instead of keeping a pointer, so the first call from here
// may be the one that builds the graph.
AppModel& AppDelegate::model() {
    return composition.model();
}

bool AppDelegate::hasVisibleWindows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        const Qt::WindowType type = w->windowType();
        // The old-style tray icon is a window the window manager never sees; it is not one of ours.
        const bool trayIcon = w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
        return w->isVisible() && !trayIcon && (type == Qt::Window || type == Qt::Dialog);
    });
}
