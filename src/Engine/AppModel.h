// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/HotkeyRegistering.h"

#include "Base/Assign.h"
#include "Engine/BatteryGuard.h"
#include "Engine/DeadlineTimer.h"
#include "Engine/DurationChoice.h"
#include "Engine/NotificationAction.h"
#include "Engine/PanelPresence.h"
#include "Engine/PowerAssertionManager.h"
#include "Engine/RepeatingTimer.h"
#include "Engine/Shortcut.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>

class SettingsStore;
class Sensors;
class RulesEngine;
class NotificationPosting;
struct SensorEvent;

// The one application model: turns commands into sessions, keeps the display tickers, the ending
// warning, the Power Saver hint and the battery guard, and is the only receiver of the engine's event
// signals.
class AppModel : public QObject {
    Q_OBJECT
  public:
    using Clock = std::function<QDateTime()>;

    // The clock and the panel ticker are seams for tests; by default the system clock and a
    // DeadlineTimer with a leeway of 6 s.
    AppModel(SettingsStore& settings, PowerAssertionManager& power, Sensors& sensors,
             DeadlineScheduling& rulesScheduler, NotificationPosting& notifier, HotkeyRegistering& hotkeys,
             Clock clock = {}, std::unique_ptr<DeadlineScheduling> panelTicker = {});
    ~AppModel() override;

    SettingsStore& settings() { return settingsStore; }
    PowerAssertionManager& power() { return powerManager; }
    Sensors& sensors() { return systemSensors; }
    RulesEngine& rules() { return *rulesEngine; }
    HotkeyRegistering& hotkeys() { return hotkeyService; }
    NotificationPosting& notifier() { return userNotifier; }

    QDateTime now() const { return currentDate; }
    const DurationChoice& selection() const { return chosen; }
    QDateTime untilTime() const { return untilDate; }
    void setUntilTime(const QDateTime& time);
    int customMinutes() const { return custom; }
    void setCustomMinutes(int minutes);
    bool isLowPowerModeOn() const { return lowPowerMode; }
    BatteryGuard batteryGuard() const { return guard; }
    bool isShortcutInUse() const { return shortcutInUse; }
    // The desktop lets no application register a global shortcut.
    bool isShortcutUnavailable() const { return shortcutUnavailable; }
    // The desktop decides through its portal and has not answered yet.
    bool isShortcutPending() const { return shortcutPending; }
    // The desktop did not bind the shortcut (the user cancelled, or it refused).
    bool isShortcutRefused() const { return shortcutRefused; }
    // The desktop's own words for the keys it bound, where it says (its portal); empty otherwise.
    const QString& desktopShortcutText() const { return desktopShortcut; }
    // A shortcut is stored and pressing it toggles: grabbed, or bound by the desktop.
    bool isShortcutAvailable() const {
        return registeredShortcut && !shortcutInUse && !shortcutUnavailable && !shortcutPending &&
               !shortcutRefused;
    }
    bool isPopoverVisible() const { return popoverVisible; }
    // What the panel does with the status item; the shell tells the model as the panel answers.
    const PanelPresence& panelPresence() const { return presence; }
    void setPanelPresence(const PanelPresence& value) { assign(presence, value); }
    void setPopoverVisible(bool visible) { popoverVisible = visible; }

    void startMonitoring();
    void toggle(PowerSession::Source source);
    void start(std::optional<DurationChoice> choice, PowerSession::Source source);
    void start(std::optional<double> seconds, PowerSession::Mode mode, PowerSession::Source source);
    void stop();
    void select(const DurationChoice& choice);
    DurationChoice untilChoice() const;
    std::optional<double> remaining() const;
    bool showsLowPowerHint() const;
    void refreshTickers();
    bool isCountdownRunning() const { return countdownTicker.isRunning(); }

    // The first full hour more than one hour after `date`.
    static QDateTime defaultUntilTime(const QDateTime& date, const QTimeZone& zone);

  signals:
    // Any observed value differs from before (views redraw).
    void stateChanged();
    // The user clicked a notification (its default action): show the popover.
    void openRequested();
    // The global shortcut toggled the keep-awake state.
    void shortcutToggled();

  private:
    template <class T, class U> void assign(T& field, U&& value) {
        if (assignIfDifferent(field, std::forward<U>(value))) emit stateChanged();
    }
    void openManualSession(std::optional<QDateTime> end, PowerSession::Mode mode,
                           PowerSession::Source source);
    void updatePanelTicker();
    void scheduleEndWarning();
    void checkLowPowerSuggestion();
    void checkBatteryGuard();
    void handleSensorEvent(const SensorEvent& event);
    void handleNotificationAction(NotificationAction action);
    void registerHotkey();
    void shortcutOutcome(const HotkeyRegistering::Outcome& outcome);
    void settingsDidChange();
    void setNow(const QDateTime& date) { assign(currentDate, date); }
    std::optional<QDateTime> leadingEnd() const;

    SettingsStore& settingsStore;
    PowerAssertionManager& powerManager;
    Sensors& systemSensors;
    std::unique_ptr<RulesEngine> rulesEngine;
    NotificationPosting& userNotifier;
    HotkeyRegistering& hotkeyService;

    QDateTime currentDate;
    DurationChoice chosen;
    QDateTime untilDate;
    int custom = 90;
    bool lowPowerMode = false;
    BatteryGuard guard;
    bool shortcutInUse = false;
    bool shortcutUnavailable = false;
    bool shortcutPending = false;
    bool shortcutRefused = false;
    QString desktopShortcut;

    std::optional<Shortcut> registeredShortcut;
    bool isMonitoring = false;
    RepeatingTimer countdownTicker;
    std::optional<QDateTime> warnedEnd;
    bool hasSuggestedLowPower = false;
    Clock clock;
    std::unique_ptr<DeadlineScheduling> panelTicker;
    bool popoverVisible = false;
    PanelPresence presence;
};
