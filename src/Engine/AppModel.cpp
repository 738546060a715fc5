// SPDX-License-Identifier: MIT
#include "Engine/AppModel.h"

#include "Base/Assign.h"
#include "Base/Log.h"
#include "Engine/HotkeyRegistering.h"
#include "Engine/NotificationPosting.h"
#include "Engine/RulesEngine.h"
#include "Engine/Sensors.h"
#include "Engine/SettingsStore.h"

#include <QPointer>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

// Turns commands, sensor events, settings edits and notification clicks into calls on the power
// manager and the rules engine, and keeps the values that views show. Both start overloads end in
// openManualSession; the power manager's reconciled signal then comes back to refresh the tickers,
// the ending warning and the low power hint. Rule activations reach the power manager through the
// engine's evaluated signal. The signal connections exist from construction, but the hotkey is
// registered only once startMonitoring has run.
QTimeZone currentCalendar() {
    return QTimeZone::systemTimeZone();
}

// The rules engine owns its scheduler; the composition root owns the real one.
struct ForwardingScheduler : DeadlineScheduling {
    explicit ForwardingScheduler(DeadlineScheduling& target) : target(target) {}
    void schedule(const QDateTime& at, std::function<void()> handler) override {
        target.schedule(at, std::move(handler));
    }
    void cancel() override { target.cancel(); }
    // Held by reference, so the target must outlive the engine that owns this wrapper.
    DeadlineScheduling& target;
};

} // namespace

AppModel::AppModel(SettingsStore& settings, PowerAssertionManager& power, Sensors& sensors,
                   DeadlineScheduling& rulesScheduler, NotificationPosting& notifier,
                   HotkeyRegistering& hotkeys, Clock clockFn, std::unique_ptr<DeadlineScheduling> ticker)
    : settingsStore(settings), powerManager(power), systemSensors(sensors), userNotifier(notifier),
      hotkeyService(hotkeys),
      clock(clockFn ? std::move(clockFn) : [] { return QDateTime::currentDateTimeUtc(); }),
      panelTicker(ticker ? std::move(ticker) : std::make_unique<DeadlineTimer>(std::chrono::seconds(6))) {
    // Read in the body because clock is declared after currentDate and is not yet built when that
    // member is initialised.
    currentDate = clock();
    rulesEngine = std::make_unique<RulesEngine>(
        sensors, std::make_unique<ForwardingScheduler>(rulesScheduler), clock, currentCalendar());
    chosen = DurationChoice::preset(settings.defaultDuration());
    untilDate = defaultUntilTime(currentDate, currentCalendar());

    // The model is the context of each connection, so none outlives it.
    connect(&powerManager, &PowerAssertionManager::reconciled, this, [this] {
        refreshTickers();
        scheduleEndWarning();
        checkLowPowerSuggestion();
    });
    connect(&settingsStore, &SettingsStore::edited, this, &AppModel::settingsDidChange);
    connect(rulesEngine.get(), &RulesEngine::evaluated, this, [this] {
        const auto list = rulesEngine->activations();
        powerManager.setRuleActivations({list.begin(), list.end()});
    });
    connect(&systemSensors, &Sensors::sensorEvent, this, &AppModel::handleSensorEvent);
    connect(&userNotifier, &NotificationPosting::action, this, &AppModel::handleNotificationAction);
}

AppModel::~AppModel() = default;

QDateTime AppModel::defaultUntilTime(const QDateTime& date, const QTimeZone& zone) {
    // The first instant strictly after date + 1 h at which the clock shows a full hour. Zones in use are
    // offset from UTC by whole quarter hours, so every local full hour lies on a UTC quarter hour; going
    // by instants passes over a skipped hour and meets a repeated one first. Three hours cover any jump.
    constexpr qint64 quarter = 15 * 60 * 1000;
    const qint64 after = date.addSecs(3600).toMSecsSinceEpoch();
    // Dividing and adding one makes the start strictly later: from 10:00 UTC, after is 11:00 and
    // the first try 11:15, so a UTC clock gives 12:00. From 10:20 UTC in a zone at +5:30, the
    // first try, 11:30 UTC, already shows 17:00.
    for (qint64 t = (after / quarter + 1) * quarter; t <= after + 3 * 3600 * 1000; t += quarter) {
        const QTime local = QDateTime::fromMSecsSinceEpoch(t, zone).time();
        if (local.minute() == 0 && local.second() == 0)
            return QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc());
    }
    // Reached when no quarter hour in the window shows a full hour, as in a zone 20 minutes off
    // the quarter-hour grid.
    return date.addSecs(7200);
}

void AppModel::startMonitoring() {
    isMonitoring = true;
    // The handler is in place before the first registration, so an outcome reported during that
    // call is not lost. The QPointer turns a call after the model is gone into a no-op.
    hotkeyService.setOutcomeHandler(
        [self = QPointer(this)](const QString& name, const HotkeyRegistering::Outcome& o) {
            if (self && name == QStringLiteral("toggle")) self->shortcutOutcome(o);
        });
    registerHotkey();
    systemSensors.start();
    assign(lowPowerMode, systemSensors.isLowPowerModeEnabled());
    // The guard's verdict reaches the engine before the rules do, so their first update already
    // happens under the right blocked state.
    checkBatteryGuard();
    rulesEngine->update(settingsStore.rules());
}

void AppModel::toggle(PowerSession::Source source) {
    if (powerManager.isActive()) {
        stop();
        return;
    }
    // Takes the default duration stored in the settings at this moment, not the selection held in
    // chosen.
    start(std::optional<DurationChoice>(DurationChoice::preset(settingsStore.defaultDuration())), source);
}

void AppModel::openManualSession(std::optional<QDateTime> end, PowerSession::Mode mode,
                                 PowerSession::Source source) {
    powerManager.startManualSession(clock(), std::move(end), mode, source);
}

// An empty choice means the current selection. The end is worked out from the clock at the moment
// of starting, not when the choice was made.
void AppModel::start(std::optional<DurationChoice> choice, PowerSession::Source source) {
    const DurationChoice c = choice.value_or(chosen);
    openManualSession(c.endDate(clock(), currentCalendar()), settingsStore.mode(), source);
}

void AppModel::start(std::optional<double> seconds, PowerSession::Mode mode, PowerSession::Source source) {
    std::optional<QDateTime> end;
    if (seconds) {
        // An end past what the timers can hold is held at their latest instant (and would overflow).
        const QDateTime now = clock();
        const QDateTime latest = DeadlineTimer::latestDeadline();
        const double ms = *seconds * 1000.0;
        // The comparison is made in double, so a huge, positive infinite or NaN length fails it
        // and gets the latest instant without reaching llround. A length of 90.5 seconds passes
        // and adds 90,500 ms.
        end = ms < static_cast<double>(now.msecsTo(latest)) ? now.addMSecs(std::llround(ms)) : latest;
    }
    openManualSession(end, mode, source);
}

void AppModel::stop() {
    // Every session ends at once, before the rules are paused: the other order briefly left the
    // manual session alone, and the system took a lock for it on the way to none.
    powerManager.endAllSessions();
    rulesEngine->suppressActive();
}

// A running manual session follows the new selection at once, with its end recomputed from the
// present time; otherwise the choice is just kept for a later start.
void AppModel::select(const DurationChoice& choice) {
    assign(chosen, choice);
    if (powerManager.manualSession()) powerManager.setEnd(choice.endDate(clock(), currentCalendar()));
}

// Only the hour and minute in the current zone survive: 17:45:30 becomes 17 and 45. An invalid
// date gives midnight.
DurationChoice AppModel::untilChoice() const {
    const QTime local = untilDate.toTimeZone(currentCalendar()).time();
    return DurationChoice::until(local.isValid() ? local.hour() : 0, local.isValid() ? local.minute() : 0);
}

void AppModel::setUntilTime(const QDateTime& time) {
    assign(untilDate, time);
    if (std::holds_alternative<DurationChoice::Until>(chosen.value)) select(untilChoice());
}

// The raw number is kept and only the choice made from it is clamped: 3 stays 3 in custom but
// selects 5 minutes, and 2000 selects 1440. A session is touched only if the custom choice is the
// selected one.
void AppModel::setCustomMinutes(int minutes) {
    assign(custom, minutes);
    if (std::holds_alternative<DurationChoice::Custom>(chosen.value))
        select(DurationChoice::custom(std::clamp(custom, 5, 1440)));
}

// The first session speaks for all of them, so this relies on the order in which the power manager
// lists them. An empty result means no session or a first one without an end.
std::optional<QDateTime> AppModel::leadingEnd() const {
    const auto sessions = powerManager.sessions();
    if (sessions.empty()) return std::nullopt;
    return sessions.front().end;
}

// Measured from currentDate rather than the clock, so the value moves only when setNow runs and
// matches what views were last told. A passed end gives 0, not a negative number.
std::optional<double> AppModel::remaining() const {
    const auto end = leadingEnd();
    if (!end) return std::nullopt;
    return std::max(0.0, static_cast<double>(currentDate.msecsTo(*end)) / 1000.0);
}

bool AppModel::showsLowPowerHint() const {
    return settingsStore.respectLowPowerMode() && lowPowerMode && powerManager.isActive();
}

// Setting popoverVisible does not call this, so the countdown starts or stops at the next refresh.
// A running countdown is left alone, as restarting it on each reconcile would keep pushing its
// next tick back.
void AppModel::refreshTickers() {
    setNow(clock());
    if (popoverVisible && remaining()) {
        if (!countdownTicker.isRunning()) {
            countdownTicker.start(1.0, [self = QPointer(this)] {
                if (self) self->setNow(self->clock());
            });
        }
    } else {
        countdownTicker.stop();
    }
    updatePanelTicker();
}

void AppModel::updatePanelTicker() {
    // The status item's tooltip counts the minutes down too, so this runs with the minutes hidden.
    const auto end = leadingEnd();
    if (!end) {
        panelTicker->cancel();
        return;
    }
    const double r = static_cast<double>(clock().msecsTo(*end)) / 1000.0;
    const double m = std::ceil(r / 60.0);
    if (!std::isfinite(m) || m <= 1) {
        panelTicker->cancel();
        return;
    }
    // Wakes when the rounded-up minute count drops, then schedules the next drop itself. With 750
    // s left, m is 13, so it wakes 12 minutes before the end, 30 s from now. At m = 1 no further
    // drop is awaited.
    panelTicker->schedule(end->addMSecs(-static_cast<qint64>((m - 1) * 60'000)), [self = QPointer(this)] {
        if (!self) return;
        self->setNow(self->clock());
        self->updatePanelTicker();
    });
}

void AppModel::scheduleEndWarning() {
    const auto target = settingsStore.warnBeforeEnd() ? leadingEnd() : std::nullopt;
    // Runs on every reconcile and settings edit, so an unchanged end must not post the warning
    // again. Turning the setting off makes the target empty, which cancels a warning already
    // scheduled.
    if (target == warnedEnd) return;
    warnedEnd = target;
    if (target)
        userNotifier.scheduleEndingWarning(*target);
    else
        userNotifier.cancelEndingWarning();
}

// Gives one hint per spell of low power mode: the flag is cleared only when the mode goes off, so
// starting and stopping sessions meanwhile does not repeat it.
void AppModel::checkLowPowerSuggestion() {
    if (!lowPowerMode) {
        hasSuggestedLowPower = false;
        return;
    }
    if (settingsStore.respectLowPowerMode() && powerManager.isActive() && !hasSuggestedLowPower) {
        hasSuggestedLowPower = true;
        userNotifier.postLowPowerHint();
    }
}

void AppModel::checkBatteryGuard() {
    // Read before the engine is blocked, so that any change the blocking causes cannot hide that
    // something was running.
    const bool wasActive = powerManager.isActive();
    const PowerState state = systemSensors.powerState();
    const BatteryGuard before = guard;
    const bool newTrip =
        guard.evaluate(settingsStore.batteryGuardEnabled(), settingsStore.batteryThreshold(), state);
    if (guard != before) emit stateChanged();
    rulesEngine->setBlocked(guard.isTripped);
    // Only the step into the tripped state ends sessions. With a threshold of 20, a level of 20
    // does nothing, 19 trips, and 18 is no new trip, so a session started at 19 is not ended here
    // at 18. A new trip implies a known level, so the fallback to 0 is never used.
    if (wasActive && newTrip) {
        powerManager.endAllSessions();
        userNotifier.postBatteryStop(static_cast<int>(state.batteryLevel.value_or(0)));
        qCInfo(Log::power, "Battery guard ended all sessions");
    }
}

void AppModel::handleSensorEvent(const SensorEvent& event) {
    using Kind = SensorEvent::Kind;
    switch (event.kind) {
    case Kind::powerChanged:
        checkBatteryGuard();
        break;
    case Kind::lowPowerModeChanged:
        assign(lowPowerMode, systemSensors.isLowPowerModeEnabled());
        checkLowPowerSuggestion();
        break;
    case Kind::clockChanged:
        // A change of time zone arrives as a clock change too: schedules follow the zone now in force.
        rulesEngine->setTimeZone(currentCalendar());
        powerManager.reconcile();
        break;
    case Kind::networkSample:
    case Kind::cpuSample:
    case Kind::runningAppsChanged:
    case Kind::frontmostAppChanged:
    case Kind::displaysChanged:
        break; // the engine's evaluation below is all they need
    }
    const QDateTime t = clock();
    // Samples are recorded before evaluate, so the evaluation already counts them. The engine gets
    // scaled values: a network value of 2500 goes in as 2.5, a cpu value of 0.35 as 35.
    if (event.kind == Kind::networkSample) rulesEngine->record(event.value / 1000.0, Rule::Kind::network, t);
    if (event.kind == Kind::cpuSample) rulesEngine->record(event.value * 100.0, Rule::Kind::cpu, t);
    rulesEngine->evaluate();
}

void AppModel::handleNotificationAction(NotificationAction action) {
    switch (action) {
    case NotificationAction::extend:
        powerManager.extend(1800, settingsStore.mode());
        break;
    case NotificationAction::stop:
        stop();
        break;
    case NotificationAction::open:
        emit openRequested();
        break;
    }
}

void AppModel::registerHotkey() {
    registeredShortcut = Shortcut::fromRawValue(settingsStore.shortcutRawValue());
    // With no usable shortcut, every flag and the desktop text are reset too, or views would go on
    // showing the state of the previous one.
    if (!registeredShortcut) {
        hotkeyService.unregister(QStringLiteral("toggle"));
        assign(shortcutInUse, false);
        assign(shortcutUnavailable, false);
        assign(shortcutPending, false);
        assign(shortcutRefused, false);
        assign(desktopShortcut, QString());
        return;
    }
    const auto registered = hotkeyService.registerShortcut(*registeredShortcut, QStringLiteral("toggle"),
                                                           [self = QPointer(this)] {
                                                               if (!self) return;
                                                               self->toggle(PowerSession::Source::shortcut);
                                                               emit self->shortcutToggled();
                                                           });
    // A failed attempt has no outcome to wait for, so leftovers of an earlier one are cleared. On
    // success they stay untouched, because the outcome handler may have set them during the call.
    if (!registered) {
        assign(shortcutPending, false);
        assign(shortcutRefused, false);
        assign(desktopShortcut, QString());
    }
    assign(shortcutInUse, failureKind(registered) == Error::Kind::inUse);
    assign(shortcutUnavailable, failureKind(registered) == Error::Kind::unavailable);
}

// Each outcome rewrites all three flags, so at most one is left true. The in-use flag is not among
// them, since it comes from the registration result.
void AppModel::shortcutOutcome(const HotkeyRegistering::Outcome& outcome) {
    using State = HotkeyRegistering::Outcome::State;
    assign(shortcutPending, outcome.state == State::pending);
    assign(shortcutRefused, outcome.state == State::refused);
    assign(shortcutUnavailable, outcome.state == State::unavailable);
    assign(desktopShortcut, outcome.state == State::bound ? outcome.desktopText : QString());
}

void AppModel::settingsDidChange() {
    if (isMonitoring) {
        const auto parsed = Shortcut::fromRawValue(settingsStore.shortcutRawValue());
        const auto text = [](const std::optional<Shortcut>& s) {
            return s ? std::optional(s->rawValue()) : std::nullopt;
        };
        // Compares the parsed forms, so an edit to some other setting does not register the same
        // shortcut again, and a missing and an unreadable one count as equal.
        if (text(parsed) != text(registeredShortcut)) registerHotkey();
    }
    powerManager.setMode(settingsStore.mode());
    if (settingsStore.rules() != rulesEngine->rules()) rulesEngine->update(settingsStore.rules());
    // The guard's switch or threshold may be what was edited, so it is checked now rather than at
    // the next power event.
    checkBatteryGuard();
    refreshTickers();
    scheduleEndWarning();
}
