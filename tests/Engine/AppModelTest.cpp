// SPDX-License-Identifier: MIT
#include "Engine/AppModel.h"
#include "Engine/HotkeyRegistering.h"
#include "Engine/NotificationPosting.h"
#include "Engine/RulesEngine.h"
#include "Engine/Sensors.h"
#include "Engine/SettingsStore.h"
#include "FakeHotkeys.h"
#include "FakeNotifier.h"
#include "FakeProvider.h"
#include "FakeScheduler.h"
#include "FakeSensors.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <map>
#include <memory>
#include <vector>

namespace {

using Mode = PowerSession::Mode;
using Source = PowerSession::Source;
using Kind = Rule::Kind;
using test::FakeHotkeys;
using test::FakeNotifier;
using test::FakeProvider;
using test::FakeScheduler;
using test::FakeSensors;

// Local times in the expectations are built in this zone and then turned to UTC.
// SchedulesFollowTheTimeZoneAfterAClockChange also relies on the process zone being Berlin.
QTimeZone zone() {
    return QTimeZone::systemTimeZone();
}
// Monday 2 March 2026, 09:20 local time.
const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(9, 20), QTimeZone::systemTimeZone()).toUTC();

// The model with every collaborator it is given: real settings over a file of their own, the real
// assertion manager over a fake provider, and fakes for the rest. The clock moves only when told.
struct ModelGraph {
    // Members are built in this order and destroyed in reverse. The settings file needs the
    // directory's path, the power manager keeps its provider and deadline scheduler, and the model
    // is declared last so that it goes before the objects it was handed.
    QTemporaryDir dir;
    SettingsFile defaults{dir.filePath(QStringLiteral("defaults.json"))};
    SettingsStore settings{Defaults(defaults)};
    QDateTime clock = t0;
    FakeProvider provider;
    FakeScheduler deadline;
    PowerAssertionManager power{provider, deadline, [this] { return clock; }};
    FakeSensors sensors;
    FakeScheduler rulesScheduler;
    FakeNotifier notifier;
    FakeHotkeys hotkeys;
    // Not owned: the model holds the scheduler, so this pointer is good only while the model
    // lives.
    FakeScheduler* panelTicker = nullptr;
    std::unique_ptr<AppModel> model;

    // The address is taken before the move, since the unique_ptr is null afterwards. Keeping it
    // lets a test read when the next panel tick is due and fire it by hand.
    ModelGraph() {
        auto ticker = std::make_unique<FakeScheduler>();
        panelTicker = ticker.get();
        model = std::make_unique<AppModel>(
            settings, power, sensors, rulesScheduler, notifier, hotkeys, [this] { return clock; },
            std::move(ticker));
    }

    // Moves the clock to t, firing on the way every timer that comes due, each at its own time.
    void advanceTo(const QDateTime& t) {
        // Each pass looks for the earliest timer afresh, because firing one may reschedule or
        // clear the others. A timer due exactly at t still fires. On a tie the strict comparison
        // keeps the one listed first, so the deadline goes before the panel ticker and that before
        // the rules. The loop ends once no timer is due at or before t.
        for (;;) {
            FakeScheduler* due = nullptr;
            for (FakeScheduler* s : {&deadline, panelTicker, &rulesScheduler})
                if (s->at && *s->at <= t && (!due || *s->at < *due->at)) due = s;
            if (!due) break;
            // A timer may already be overdue when a test has set the clock by hand. Taking the
            // later of the two keeps the clock from running backwards in the loop.
            clock = std::max(clock, *due->at);
            due->fire();
        }
        clock = t;
    }

    // Wrapping the choice in an optional picks the overload of start that takes a DurationChoice.
    // Passing nullopt to that overload starts the current selection instead.
    void startFor(const DurationChoice& choice) { model->start(std::optional(choice), Source::manual); }
    // Empty both without a manual session and with one that runs until stopped. A test that must
    // tell these apart also checks power.manualSession().
    std::optional<QDateTime> manualEnd() const {
        return power.manualSession() ? power.manualSession()->end : std::nullopt;
    }
    // A rule that holds while the machine is on AC power (the fake's default).
    Rule holdingRule() {
        // Replaces the whole rule list, so rules set earlier are gone. The returned copy is what a
        // test passes to status() to ask about this rule.
        Rule rule(Kind::powerAdapter);
        settings.setRules({rule});
        return rule;
    }
};

// GoogleTest builds a new fixture object for each test, so no settings, timers or sessions carry
// over. Tests that loop over cases create their own ModelGraph per case for the same reason.
class AppModelTest : public ::testing::Test, protected ModelGraph {};

// Counts from the graph's own clock, not from t0, so it stays right after the clock has been
// moved.
QDateTime minutesFromNow(const ModelGraph& g, int minutes) {
    return g.clock.addSecs(minutes * 60);
}

// -- Commands -------------------------------------------------------------------------------------

TEST_F(AppModelTest, FirstLaunchTogglesAnUntilStoppedSessionWithoutCountdown) {
    // Nothing has been written to the settings file yet, so these four checks pin the values the
    // model starts with.
    EXPECT_EQ(model->selection(), DurationChoice::preset(DurationPreset::indefinite));
    EXPECT_EQ(model->customMinutes(), 90);
    EXPECT_EQ(model->untilTime(), AppModel::defaultUntilTime(t0, zone()));
    EXPECT_EQ(model->now(), t0);
    model->startMonitoring();
    // The popover is open so that the missing countdown further down can be put down to the
    // session having no end, not to a closed popover.
    model->setPopoverVisible(true);
    model->refreshTickers();

    test::LogCapture log;
    model->toggle(Source::manual);
    ASSERT_TRUE(power.manualSession());
    const PowerSession& session = *power.manualSession();
    EXPECT_FALSE(session.end);
    EXPECT_EQ(session.reason, "Manual");
    EXPECT_EQ(session.mode, Mode::display);
    EXPECT_EQ(session.source, Source::manual);
    EXPECT_EQ(session.start, t0);
    EXPECT_FALSE(session.ruleID);
    EXPECT_EQ(provider.names(), QStringList{"Vellmora: Manual"});
    EXPECT_TRUE(log.contains("power", "Manual session started (manual)"));

    // Countdown, panel ticks and ending warning all depend on an end time. With none, each of them
    // must stay off although the session is active.
    EXPECT_FALSE(model->remaining());
    EXPECT_FALSE(model->isCountdownRunning());
    EXPECT_FALSE(panelTicker->at);
    EXPECT_TRUE(notifier.warnings.empty());

    // The second toggle finds an active session and stops it, and the provider's lock goes with
    // it.
    model->toggle(Source::manual);
    EXPECT_FALSE(power.isActive());
    EXPECT_TRUE(provider.held.empty());
    EXPECT_TRUE(log.contains("power", "Assertion released"));
}

// Toggle looks at whether anything is active, not at whether a manual session exists. With just a
// rule holding it therefore stops and starts no manual session. The rule has to be paused, or its
// condition, which is still true, would open the session again.
TEST_F(AppModelTest, ToggleWhileOnlyARuleHoldsPausesTheRuleAndReleases) {
    model->startMonitoring();
    const Rule rule = holdingRule();
    ASSERT_EQ(provider.names(), QStringList{"Vellmora: On power adapter"});

    model->toggle(Source::shortcut);
    EXPECT_FALSE(power.isActive());
    EXPECT_FALSE(power.manualSession());
    EXPECT_TRUE(provider.held.empty());
    EXPECT_EQ(model->rules().status(rule), RuleStatus::paused);

    // Still on AC: the paused rule opens nothing until its condition has ended once.
    sensors.send(SensorEvent::powerChanged());
    EXPECT_FALSE(power.isActive());
    // Leaving AC power ends the rule's condition and with it the pause, so the return to AC opens
    // the session anew. The 80 % level keeps the battery guard out of this.
    sensors.setPower(false, 80);
    sensors.setPower(true, 80);
    EXPECT_EQ(model->rules().status(rule), RuleStatus::active);
    EXPECT_EQ(provider.names(), QStringList{"Vellmora: On power adapter"});
}

TEST_F(AppModelTest, ToggleUsesTheDefaultDurationNotTheSelection) {
    settings.setDefaultDuration(DurationPreset::hour1);
    // The selection of 10 minutes would end the session after 600 seconds. The expected 3600 shows
    // that toggle took the one-hour default instead.
    model->select(DurationChoice::custom(10));
    model->toggle(Source::manual);
    EXPECT_EQ(manualEnd(), t0.addSecs(3600));
}

TEST_F(AppModelTest, SelectCountsTheNewLengthFromNow) {
    // The date is read in the local zone before noon is set on it, because the UTC date of t0 may
    // differ from the local one.
    const QDateTime noonToday = QDateTime(t0.toTimeZone(zone()).date(), QTime(12, 0), zone()).toUTC();
    struct Case {
        const char* what;
        DurationChoice choice;
        std::optional<QDateTime> end; // from one hour into a two-hour session
    } cases[] = {
        {"30 minutes", DurationChoice::preset(DurationPreset::minutes30), t0.addSecs(3600 + 1800)},
        {"until stopped", DurationChoice::preset(DurationPreset::indefinite), std::nullopt},
        {"custom 45 minutes", DurationChoice::custom(45), t0.addSecs(3600 + 45 * 60)},
        {"until noon", DurationChoice::until(12, 0), noonToday},
    };
    for (const auto& c : cases) {
        ModelGraph g;
        g.startFor(DurationChoice::preset(DurationPreset::hours2));
        ASSERT_EQ(g.manualEnd(), t0.addSecs(7200));
        // This passes the panel ticks of the first hour but not the deadline at 7200 seconds, so
        // the session is still running when the new choice is made.
        g.advanceTo(t0.addSecs(3600));
        g.model->select(c.choice);
        EXPECT_EQ(g.model->selection(), c.choice) << c.what;
        // The new length replaces the old end and is not added to it. Thirty minutes chosen one
        // hour in end at 3600 + 1800 = 5400 seconds, earlier than the original 7200. An until
        // choice gives a fixed time of day, whatever has already passed.
        EXPECT_EQ(g.manualEnd(), c.end) << c.what;
        // The deadline timer must move with the end, and must be cleared for the until-stopped
        // choice. A stale timer would still be set for the two-hour mark.
        EXPECT_EQ(g.deadline.at, c.end) << c.what;
    }
}

TEST_F(AppModelTest, SelectWithoutManualSessionOnlyChangesTheSelection) {
    model->startMonitoring();
    holdingRule();
    model->select(DurationChoice::preset(DurationPreset::minutes15));
    EXPECT_EQ(model->selection(), DurationChoice::preset(DurationPreset::minutes15));
    EXPECT_FALSE(power.manualSession());
    // The one session is the rule's: choosing a length while only a rule holds must not open a
    // manual session beside it.
    EXPECT_EQ(power.sessions().size(), 1u);
}

// The number in the field and the length in use are separate values. The field keeps what was
// written, while the choice is held within 5 to 1440 minutes: 3 is applied as 5 and 2000 as 1440.
TEST_F(AppModelTest, CustomMinutesAreKeptAsWrittenAndAppliedClamped) {
    struct Case {
        int written;
        int applied;
    } cases[] = {{3, 5}, {5, 5}, {90, 90}, {1440, 1440}, {2000, 1440}};
    for (const auto& c : cases) {
        ModelGraph g;
        // A custom choice has to be selected first, since writing the minutes changes the
        // selection and the running session only in that case.
        g.model->select(DurationChoice::custom(60));
        g.model->start(std::nullopt, Source::manual);
        g.model->setCustomMinutes(c.written);
        EXPECT_EQ(g.model->customMinutes(), c.written);
        EXPECT_EQ(g.model->selection(), DurationChoice::custom(c.applied)) << c.written;
        // The clock has not moved since the start, so the end is the applied length from t0. For
        // 2000 written minutes that is 1440 minutes, one day.
        EXPECT_EQ(g.manualEnd(), minutesFromNow(g, c.applied)) << c.written;
    }

    // With a preset selected only the field changes.
    model->select(DurationChoice::preset(DurationPreset::minutes30));
    // With nullopt the session takes its length from the selection, here the 30-minute preset.
    model->start(std::nullopt, Source::manual);
    model->setCustomMinutes(3);
    EXPECT_EQ(model->customMinutes(), 3);
    EXPECT_EQ(model->selection(), DurationChoice::preset(DurationPreset::minutes30));
    // Still 30 minutes. Had the write of 3 been applied, the session would end after five minutes,
    // the clamped value.
    EXPECT_EQ(manualEnd(), t0.addSecs(1800));
}

TEST_F(AppModelTest, UntilTimeMovesTheSessionOnlyWhileAnUntilChoiceIsSelected) {
    const QDateTime quarterToTwo = QDateTime(t0.toTimeZone(zone()).date(), QTime(13, 45), zone()).toUTC();
    model->select(DurationChoice::preset(DurationPreset::hours2));
    model->start(std::nullopt, Source::manual);

    // With a preset selected, the write is stored for later and touches neither the selection nor
    // the running session.
    model->setUntilTime(quarterToTwo);
    EXPECT_EQ(model->untilTime(), quarterToTwo);
    EXPECT_EQ(model->selection(), DurationChoice::preset(DurationPreset::hours2));
    EXPECT_EQ(manualEnd(), t0.addSecs(7200));

    // untilChoice() turns the stored time into a choice by its local hour and minute, so 13:45
    // becomes until(13, 45). Selecting it moves the running session's end there.
    model->select(model->untilChoice());
    EXPECT_EQ(model->selection(), DurationChoice::until(13, 45));
    EXPECT_EQ(manualEnd(), quarterToTwo);

    // Every write applies, also of the same time.
    const int before = deadline.schedules;
    model->setUntilTime(quarterToTwo);
    // The end has not changed, so the count of schedule calls is the one trace that shows the
    // write was applied.
    EXPECT_EQ(deadline.schedules, before + 1);
    // Fifteen minutes after 13:45 is 14:00, and the selected choice has to follow the field, or it
    // would still say 13:45.
    model->setUntilTime(quarterToTwo.addSecs(15 * 60));
    EXPECT_EQ(model->selection(), DurationChoice::until(14, 0));
    EXPECT_EQ(manualEnd(), quarterToTwo.addSecs(15 * 60));
}

TEST_F(AppModelTest, StartWithSecondsAndModeReplacesOnlyTheManualSession) {
    model->startMonitoring();
    holdingRule();
    model->start(std::optional<double>(600), Mode::system, Source::intent);
    // The second start replaces the first and does not extend it: the end is 1200 seconds from
    // now, not 600 + 1200 = 1800.
    model->start(std::optional<double>(1200), Mode::system, Source::intent);
    ASSERT_TRUE(power.manualSession());
    EXPECT_EQ(power.manualSession()->end, t0.addSecs(1200));
    EXPECT_EQ(power.manualSession()->mode, Mode::system);
    EXPECT_EQ(power.manualSession()->source, Source::intent);
    EXPECT_EQ(power.ruleSessions().size(), 1u);

    // An empty length means until stopped. The session that would have ended at 1200 seconds is
    // replaced by one with no end.
    model->start(std::optional<double>(), Mode::display, Source::intent);
    EXPECT_FALSE(manualEnd());
}

TEST_F(AppModelTest, StartedDurationsNeverEndAtOnce) {
    // The model cuts an end beyond this instant down to it, so the cases sit one second before it,
    // on it and far past it.
    const QDateTime latest = DeadlineTimer::latestDeadline();
    const struct {
        // Seconds come in as a double, so a caller can pass lengths no integer type holds. 6.0e9
        // no longer fits 32 bits. 1.0e13 seconds are 1.0e16 milliseconds, which fit 64 bits but
        // lie past the latest deadline, and 1.0e300 fits neither.
        double seconds;
        QDateTime end;
    } cases[] = {
        {1, t0.addSecs(1)},
        {6.0e9, t0.addSecs(6'000'000'000)},
        {static_cast<double>(t0.secsTo(latest)) - 1, latest.addSecs(-1)},
        {static_cast<double>(t0.secsTo(latest)), latest},
        // Beyond the latest instant a timer can hold, and beyond 64-bit milliseconds.
        {1.0e13, latest},
        {1.0e300, latest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The same model serves all cases: each start replaces the manual session of the case
        // before, and the clock stays at t0.
        model->start(std::optional<double>(c.seconds), Mode::display, Source::intent);
        ASSERT_TRUE(power.manualSession());
        EXPECT_EQ(manualEnd(), c.end);
        EXPECT_TRUE(power.isActive());
        // Fires whatever is due at or before t0. An end that had wrapped round into the past would
        // be due here and would close the session.
        advanceTo(t0.addSecs(0)); // nothing comes due at once
        EXPECT_TRUE(power.isActive());
        ASSERT_TRUE(deadline.at);
        // The timer has to hold the same shortened instant as the session, or the two would
        // disagree on when it ends.
        EXPECT_EQ(*deadline.at, c.end);
    }
}

TEST_F(AppModelTest, SchedulesFollowTheTimeZoneAfterAClockChange) {
    // Monday 07:30 UTC: 08:30 in Berlin, where the process started; 16:30 in Tokyo.
    Rule rule(Kind::schedule);
    rule.schedule = ScheduleWindow::workingHours(); // Monday to Friday, 09:00 to 18:00
    settings.setRules({rule});
    // The clock is set before monitoring starts, so the first look at the schedule already sees
    // 07:30 UTC, half an hour before the window opens in Berlin.
    clock = QDateTime(QDate(2026, 3, 2), QTime(7, 30), QTimeZone::utc());
    model->startMonitoring();
    EXPECT_TRUE(power.ruleSessions().empty());
    // Outside the window, the engine waits for the next edge, which is the opening.
    ASSERT_TRUE(rulesScheduler.at);
    EXPECT_EQ(rulesScheduler.at->toUTC().toString(Qt::ISODate).toStdString(),
              "2026-03-02T08:00:00Z"); // 09:00 Berlin

    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    // Changing the variable is not enough: tzset makes the C library read it again. The event sent
    // next is what makes the rules look at the schedule once more.
    tzset();
    sensors.send(SensorEvent::clockChanged());
    // The results are copied out here and checked after the zone is put back. A failed ASSERT
    // returns from the test at once and would otherwise leave Tokyo set for the tests that follow.
    const bool heldInTokyo = power.ruleSessions().size() == 1;
    const auto nextCheck = rulesScheduler.at;
    qputenv("TZ", saved);
    tzset();
    EXPECT_TRUE(heldInTokyo);
    ASSERT_TRUE(nextCheck);
    // In Tokyo it is 16:30, inside the window, so the next edge is the closing time: 18:00 there
    // is 09:00 UTC.
    EXPECT_EQ(nextCheck->toUTC().toString(Qt::ISODate).toStdString(), "2026-03-02T09:00:00Z"); // 18:00 Tokyo
}

// The end is compared with the clock when a clock change is reported, without waiting for the
// deadline timer. This works although startMonitoring() has not been called.
TEST_F(AppModelTest, ClockChangeEndsAManualSessionWhoseEndPassed) {
    startFor(DurationChoice::preset(DurationPreset::minutes15));
    clock = t0.addSecs(20 * 60); // asleep past the end; the deadline has not run yet
    test::LogCapture log;
    sensors.send(SensorEvent::clockChanged());
    EXPECT_FALSE(power.isActive());
    EXPECT_TRUE(log.contains("power", "Manual session ended"));
}

// -- Display tickers ------------------------------------------------------------------------------

TEST_F(AppModelTest, PanelTicksAtEachWholeMinuteDownToTheLast) {
    // Ten entries, 600 down to 60 seconds left. No tick is expected at zero, where the deadline
    // takes over.
    std::vector<int> tenToOne;
    for (int left = 600; left >= 60; left -= 60)
        tenToOne.push_back(left);
    // A tick is due when a whole number of minutes is left. With 630 seconds the first comes after
    // 30, at 600 left. With 120 the session starts on a whole minute, so the first is at 60. At 60
    // seconds or less there is no further whole minute to reach.
    struct Case {
        const char* what;
        int seconds;
        int lateness;             // how late each tick runs
        std::vector<int> ticksAt; // seconds left at each tick's due time
    } cases[] = {
        {"10 min 30 s", 630, 0, tenToOne},
        {"10 min 30 s, every tick 6 s late", 630, 6, tenToOne},
        {"2 min", 120, 0, {60}},
        {"61 s", 61, 0, {60}},
        {"50 s", 50, 0, {}},
        {"exactly 1 min", 60, 0, {}},
    };
    for (const auto& c : cases) {
        ModelGraph g;
        g.model->start(std::optional<double>(c.seconds), Mode::display, Source::manual);
        const QDateTime end = t0.addSecs(c.seconds);
        std::vector<int> ticks;
        // The cap of 20 keeps a ticker that goes on rescheduling itself from hanging the test. The
        // comparison after the loop then fails instead.
        while (g.panelTicker->at && ticks.size() < 20) {
            ticks.push_back(static_cast<int>(g.panelTicker->at->secsTo(end)));
            // Running each tick late shows that the next is counted from the session's end and not
            // from the last tick. A tick due at 600 left that runs at 594 must still be followed
            // by one at 540, so delays do not add up.
            g.clock = g.panelTicker->at->addSecs(c.lateness);
            g.panelTicker->fire();
            // Each tick brings the model's time up to the clock, lateness included.
            EXPECT_EQ(g.model->now(), g.clock) << c.what;
        }
        EXPECT_EQ(ticks, c.ticksAt) << c.what;
        ASSERT_TRUE(g.power.manualSession()) << c.what; // the deadline, not a tick, ends it
        // Now the deadline fires and ends the session, after which no panel tick may remain set.
        g.advanceTo(end);
        EXPECT_FALSE(g.power.isActive()) << c.what;
        EXPECT_FALSE(g.panelTicker->at) << c.what;
    }
}

// The tooltip counts the minutes down beside or without the shown minutes.
TEST_F(AppModelTest, PanelTicksWhetherTheMinutesShowOrNot) {
    settings.setShowTimeInPanel(false);
    startFor(DurationChoice::preset(DurationPreset::minutes30));
    // The tick is due at the same moment before and after each switch of the setting, since the
    // tooltip needs it either way.
    EXPECT_EQ(panelTicker->at, t0.addSecs(60)); // when 30 minutes become 29
    settings.setShowTimeInPanel(true);
    EXPECT_EQ(panelTicker->at, t0.addSecs(60));
    settings.setShowTimeInPanel(false);
    EXPECT_EQ(panelTicker->at, t0.addSecs(60));
    model->stop();
    EXPECT_FALSE(panelTicker->at);
}

TEST_F(AppModelTest, CountdownRunsOnlyWhileThePopoverShowsATimedLeadingSession) {
    // The cases combine the three conditions for a running countdown: the popover is open, a
    // session with an end exists, and that session leads.
    enum class Session { none, timed, untilStopped };
    struct Case {
        const char* what;
        bool popover;
        Session session;
        bool ruleHolds;
        bool runs;
    } cases[] = {
        {"popover open, timed session", true, Session::timed, false, true},
        {"popover closed, timed session", false, Session::timed, false, false},
        {"popover open, until stopped", true, Session::untilStopped, false, false},
        {"popover open, no session", true, Session::none, false, false},
        {"popover open, a rule leads the timed session", true, Session::timed, true, false},
    };
    for (const auto& c : cases) {
        ModelGraph g;
        g.model->startMonitoring();
        if (c.ruleHolds) g.holdingRule();
        g.model->setPopoverVisible(c.popover);
        // Setting the visibility is followed by refreshTickers() throughout this test where a
        // change must take effect by itself. A session start brings the tickers up to date on its
        // own.
        g.model->refreshTickers();
        if (c.session == Session::timed) g.startFor(DurationChoice::preset(DurationPreset::minutes30));
        if (c.session == Session::untilStopped)
            g.startFor(DurationChoice::preset(DurationPreset::indefinite));
        EXPECT_EQ(g.model->isCountdownRunning(), c.runs) << c.what;
        // Remaining time does not depend on the popover. A timed session with the popover closed
        // has a value although no countdown runs, whereas a leading rule hides it in either state.
        EXPECT_EQ(g.model->remaining().has_value(), c.runs || (!c.popover && c.session == Session::timed))
            << c.what;
    }

    // Running: it moves `now` each second; the popover closing or the session ending stops it.
    model->setPopoverVisible(true);
    startFor(DurationChoice::preset(DurationPreset::minutes30));
    ASSERT_TRUE(model->isCountdownRunning());
    EXPECT_EQ(model->remaining(), 1800.0);
    clock = t0.addSecs(5);
    // The countdown runs on real time, not on a fake scheduler, hence the wait of up to three
    // seconds. The clock is moved by hand to five seconds on, so one tick is enough to bring the
    // model to 1800 - 5 = 1795 seconds.
    EXPECT_TRUE(test::waitUntil([&] { return model->now() == clock; }, 3000));
    EXPECT_EQ(model->remaining(), 1795.0);
    model->setPopoverVisible(false);
    model->refreshTickers();
    EXPECT_FALSE(model->isCountdownRunning());
    model->setPopoverVisible(true);
    model->refreshTickers();
    EXPECT_TRUE(model->isCountdownRunning());
    // Stopping the session ends the countdown without a call to refreshTickers().
    model->stop();
    EXPECT_FALSE(model->isCountdownRunning());
}

TEST_F(AppModelTest, RemainingIsNeverNegative) {
    startFor(DurationChoice::preset(DurationPreset::minutes15));
    // The clock is set directly, so the deadline does not fire and the session is still there one
    // minute past its end. Remaining is then 0, not -60 and not empty.
    clock = t0.addSecs(16 * 60); // the deadline is late; `now` moves with the countdown
    model->refreshTickers();
    EXPECT_EQ(model->remaining(), 0.0);
}

TEST_F(AppModelTest, LeadingRuleSessionHidesCountdownMinutesAndWarning) {
    model->startMonitoring();
    model->setPopoverVisible(true);
    startFor(DurationChoice::preset(DurationPreset::minutes30));
    const QDateTime end = t0.addSecs(1800);
    ASSERT_TRUE(model->isCountdownRunning());
    ASSERT_TRUE(panelTicker->at);
    // The fake notes the session end each warning was scheduled for, not the moment the warning
    // would show.
    ASSERT_EQ(notifier.warnings, std::vector<QDateTime>{end});

    holdingRule(); // a rule session has no end, so it leads
    EXPECT_EQ(power.sessions().front().source, Source::rule);
    EXPECT_FALSE(model->remaining());
    EXPECT_FALSE(model->isCountdownRunning());
    EXPECT_FALSE(panelTicker->at);
    // The warning is withdrawn because the machine will stay awake past the manual session's end
    // while the rule holds.
    EXPECT_EQ(notifier.cancels, 1);
    // The manual session is merely hidden: it goes on running behind the rule and keeps its end.
    EXPECT_TRUE(power.manualSession());

    settings.setRules({}); // the manual session leads again
    EXPECT_EQ(model->remaining(), 1800.0);
    EXPECT_TRUE(model->isCountdownRunning());
    EXPECT_TRUE(panelTicker->at);
    // The same end appears twice because the first warning was cancelled. Remembering the end
    // alone, without the cancellation, would leave the session with no warning here.
    EXPECT_EQ(notifier.warnings, (std::vector<QDateTime>{end, end}));
}

// -- Ending warning -------------------------------------------------------------------------------

TEST_F(AppModelTest, EndingWarningOncePerEndRescheduledOnExtendCancelledAtTheEnd) {
    startFor(DurationChoice::preset(DurationPreset::minutes30));
    const QDateTime end = t0.addSecs(1800);
    EXPECT_EQ(notifier.warnings, std::vector<QDateTime>{end});

    // Power changes that leave the end alone.
    power.reconcile();
    // This and the steps after it each make the model look at the session again. None changes the
    // end, so none may schedule a second warning or cancel the first.
    sensors.send(SensorEvent::clockChanged());
    settings.setMode(Mode::system);
    settings.setShowTimeInPanel(true);
    advanceTo(t0.addSecs(600)); // menu-bar ticks
    EXPECT_EQ(notifier.warnings, std::vector<QDateTime>{end});
    EXPECT_EQ(notifier.cancels, 0);

    // Extending adds 30 minutes to the end and not to the present time: 1800 + 1800 = 3600
    // seconds, where counting from the clock at 600 would give 2400.
    notifier.answer(NotificationAction::extend);
    EXPECT_EQ(notifier.warnings, (std::vector<QDateTime>{end, end.addSecs(1800)}));

    // Switched off and on while the session runs.
    settings.setWarnBeforeEnd(false);
    EXPECT_EQ(notifier.cancels, 1);
    settings.setWarnBeforeEnd(true);
    // Switching the warning back on schedules it again for the same end, which makes the third
    // entry.
    EXPECT_EQ(notifier.warnings.size(), 3u);

    // The session ends at 3600 seconds, and its warning is cancelled along with it, the second
    // cancel in all.
    advanceTo(end.addSecs(1800));
    EXPECT_FALSE(power.isActive());
    EXPECT_EQ(notifier.cancels, 2);
    // With no session and no warning left, another look must not cancel again.
    power.reconcile();
    EXPECT_EQ(notifier.cancels, 2);
    EXPECT_EQ(notifier.warnings.size(), 3u);
}

TEST_F(AppModelTest, UntilStoppedSessionHasNoWarning) {
    model->toggle(Source::manual);
    settings.setWarnBeforeEnd(true);
    EXPECT_TRUE(notifier.warnings.empty());
    // Nothing was scheduled, so there is nothing to cancel either.
    EXPECT_EQ(notifier.cancels, 0);
}

// -- Battery guard --------------------------------------------------------------------------------

TEST_F(AppModelTest, BatteryGuardTripsOnlyBelowTheThresholdOnBattery) {
    struct Case {
        const char* what;
        bool onAC;
        // Empty when the machine reports no battery level, in which case the guard has nothing to
        // compare and does not trip.
        std::optional<int64_t> level;
        bool enabled;
        qint64 threshold;
        bool trips;
    } cases[] = {
        {"19 % on battery", false, 19, true, 20, true},
        {"exactly at the threshold", false, 20, true, 20, false},
        {"on AC power at 5 %", true, 5, true, 20, false},
        {"no battery level", false, std::nullopt, true, 20, false},
        {"guard switched off", false, 5, false, 20, false},
        {"25 % below a threshold of 30", false, 25, true, 30, true},
    };
    for (const auto& c : cases) {
        ModelGraph g;
        // The guard's settings are in place before the session starts, so the power event sent
        // later is the one thing that can trip it.
        g.settings.setBatteryGuardEnabled(c.enabled);
        g.settings.setBatteryThreshold(c.threshold);
        g.model->startMonitoring();
        g.startFor(DurationChoice::preset(DurationPreset::hour1));
        test::LogCapture log;
        g.sensors.setPower(c.onAC, c.level);
        // The comparison is strict: 19 is below 20 and trips, 20 does not. A trip shows in several
        // places at once: the guard's flag, the blocked rules, the ended session, the released
        // lock, one notification and one log entry.
        EXPECT_EQ(g.model->batteryGuard().isTripped, c.trips) << c.what;
        EXPECT_EQ(g.model->rules().isBlocked(), c.trips) << c.what;
        EXPECT_EQ(g.power.isActive(), !c.trips) << c.what;
        EXPECT_EQ(g.provider.held.empty(), c.trips) << c.what;
        // The level is read only in the rows that trip, and those have one. The row without a
        // level takes the other branch, so the empty optional is not dereferenced.
        EXPECT_EQ(g.notifier.batteryStops, c.trips ? std::vector<int>{int(*c.level)} : std::vector<int>{})
            << c.what;
        EXPECT_EQ(log.count("power", "Battery guard ended all sessions"), c.trips ? 1 : 0) << c.what;
    }
}

TEST_F(AppModelTest, BatteryGuardEndsEverythingOnceBlocksRulesAndClearsOnAC) {
    // Set before monitoring starts, when the sensors are first read.
    sensors.display = true;
    model->startMonitoring();
    // A display rule is used because its condition stays true on battery. A power adapter rule
    // would end by itself when AC goes, and the block could not be told from that.
    Rule rule(Kind::externalDisplay);
    settings.setRules({rule});
    startFor(DurationChoice::preset(DurationPreset::hour1));
    ASSERT_EQ(power.sessions().size(), 2u);

    test::LogCapture log;
    sensors.setPower(false, 19);
    EXPECT_FALSE(power.isActive());
    EXPECT_TRUE(provider.held.empty());
    EXPECT_EQ(notifier.batteryStops, std::vector<int>{19});
    // One entry and one notification for the trip, although it ended two sessions.
    EXPECT_EQ(log.count("power", "Battery guard ended all sessions"), 1);
    EXPECT_TRUE(model->rules().isBlocked());
    EXPECT_EQ(model->rules().status(rule), RuleStatus::blocked);

    // Further events at 19 %: nothing more, and the rule stays blocked.
    for (int i = 0; i < 3; ++i)
        sensors.setPower(false, 19);
    sensors.send(SensorEvent::displaysChanged());
    settings.setBatteryThreshold(20);
    EXPECT_FALSE(power.isActive());
    EXPECT_EQ(notifier.batteryStops, std::vector<int>{19});
    EXPECT_EQ(log.count("power", "Battery guard ended all sessions"), 1);

    // A manual session started meanwhile is not a new trip.
    startFor(DurationChoice::preset(DurationPreset::minutes15));
    // The guard acts when it goes from clear to tripped, not on each low reading. A manual session
    // started after the trip is therefore left alone even as the level falls further to 18 %.
    sensors.setPower(false, 18);
    EXPECT_TRUE(power.manualSession());
    EXPECT_EQ(notifier.batteryStops, std::vector<int>{19});

    // The rules were never paused: on AC the rule opens its session again.
    sensors.setPower(true, 19);
    // AC power clears the guard although the level is still 19 %.
    EXPECT_FALSE(model->batteryGuard().isTripped);
    EXPECT_FALSE(model->rules().isBlocked());
    EXPECT_EQ(model->rules().status(rule), RuleStatus::active);
    // These are the 15-minute manual session, which was never ended, and the rule's new one. The
    // single lock carries the name of the rule, which has no end and so leads.
    EXPECT_EQ(power.sessions().size(), 2u);
    EXPECT_EQ(provider.names(), QStringList{"Vellmora: External display connected"});

    // Cleared, so the next drop is a new trip.
    sensors.setPower(false, 19);
    EXPECT_EQ(notifier.batteryStops, (std::vector<int>{19, 19}));
    EXPECT_FALSE(power.isActive());
}

TEST_F(AppModelTest, BatteryGuardTripWhileIdleOnlyBlocks) {
    model->startMonitoring();
    // Counts how often views are told to refresh, so that events without news can be shown to stay
    // silent.
    int notified = 0;
    QObject::connect(model.get(), &AppModel::stateChanged, [&] { ++notified; });
    // Neither a power event nor a settings edit that leaves the guard as it was tells a view.
    sensors.send(SensorEvent::powerChanged());
    // Raising the threshold cannot trip the guard here, because the machine is still on AC power,
    // the fake's default.
    settings.setBatteryThreshold(30);
    EXPECT_EQ(notified, 0);

    sensors.setPower(false, 10);
    EXPECT_TRUE(model->rules().isBlocked());
    EXPECT_EQ(notified, 1); // the trip is news
    // The notification tells of sessions that were ended. With none running the trip blocks the
    // rules and says nothing.
    EXPECT_TRUE(notifier.batteryStops.empty());
    model->toggle(Source::manual);
    // The guard tripped at 10 % and has not cleared, so 9 % is part of the same trip and the new
    // session survives.
    sensors.setPower(false, 9);
    EXPECT_TRUE(power.isActive());
    EXPECT_TRUE(notifier.batteryStops.empty());
}

// -- Power Saver -----------------------------------------------------------------------------------

TEST_F(AppModelTest, LowPowerHintOncePerLowPowerModePeriod) {
    model->startMonitoring();
    // The reading is changed before the event is sent, as the model takes the new value from the
    // sensors when the event arrives.
    const auto switchLowPower = [&](bool on) {
        sensors.lowPower = on;
        sensors.send(SensorEvent::lowPowerModeChanged());
    };
    switchLowPower(true); // nothing active yet
    EXPECT_TRUE(model->isLowPowerModeOn());
    EXPECT_FALSE(model->showsLowPowerHint());
    EXPECT_EQ(notifier.lowPowerHints, 0);

    startFor(DurationChoice::preset(DurationPreset::hour1));
    // The hint needs both Power Saver and an active session, in whichever order they come. Here
    // the mode was on first and the start brings the hint.
    EXPECT_EQ(notifier.lowPowerHints, 1);
    EXPECT_TRUE(model->showsLowPowerHint());
    notifier.answer(NotificationAction::extend);
    // A repeated report of the same state does not begin a new period. Neither does stopping and
    // starting a session while the mode stays on.
    switchLowPower(true);
    model->stop();
    model->toggle(Source::manual);
    EXPECT_EQ(notifier.lowPowerHints, 1);

    // Switching the mode off closes the period, so the next time it comes on the hint is due
    // again. The session from the last toggle is still running.
    switchLowPower(false);
    EXPECT_FALSE(model->showsLowPowerHint());
    switchLowPower(true);
    EXPECT_EQ(notifier.lowPowerHints, 2);

    // With the setting off: no hint, and none shown.
    switchLowPower(false);
    settings.setRespectLowPowerMode(false);
    switchLowPower(true);
    EXPECT_EQ(notifier.lowPowerHints, 2);
    EXPECT_FALSE(model->showsLowPowerHint());
}

TEST_F(AppModelTest, StartMonitoringMirrorsLowPowerModeAndReadsTheSensors) {
    // No event is sent for this change, so the model can know of it only by reading the sensors as
    // monitoring starts.
    sensors.lowPower = true;
    model->startMonitoring();
    EXPECT_EQ(sensors.starts, 1);
    EXPECT_TRUE(model->isLowPowerModeOn());
}

// -- Sensor samples -------------------------------------------------------------------------------

TEST_F(AppModelTest, SamplesAreRecordedInKilobytesPerSecondAndPercent) {
    // Samples arrive as bytes per second and as a fraction, while thresholds are in kilobytes per
    // second and percent. A kilobyte is 1000 bytes here: 1'500'000 gives 1500, where dividing by
    // 1024 would give about 1465.
    struct Case {
        Kind kind;
        SensorEvent sample;
        qint64 justBelow; // a threshold the converted value exceeds
        QString reason;
    } cases[] = {
        {Kind::network, SensorEvent::networkSample(1'500'000), 1500, "Network busy"},
        {Kind::cpu, SensorEvent::cpuSample(0.42), 42, "CPU busy"},
    };
    for (const auto& c : cases) {
        ModelGraph g;
        g.model->startMonitoring();
        Rule below(c.kind), at(c.kind);
        // Two rules one step apart pin the converted value. A network threshold of 1499 is
        // exceeded by 1500, and one of 1500 is not, since the comparison is strict. Both fields
        // are set so that the same lines serve either kind.
        below.networkThreshold = below.cpuThreshold = c.justBelow - 1;
        at.networkThreshold = at.cpuThreshold = c.justBelow;
        g.settings.setRules({below, at});
        // A rule in the list is what turns on sampling for its kind.
        EXPECT_TRUE(c.kind == Kind::network ? g.sensors.networkSampling : g.sensors.cpuSampling);

        g.sensors.send(c.sample);
        // Detectors are kept per rule, by its id, so two rules of one kind count the same sample
        // separately.
        const auto& detectors = g.model->rules().detectors();
        EXPECT_EQ(detectors.at(below.id).samplesAbove, 1) << qPrintable(c.reason);
        EXPECT_EQ(detectors.at(at.id).samplesAbove, 0) << qPrintable(c.reason);

        // One sample above the threshold does not satisfy the rule yet. The second, ten seconds
        // later, does, and opens the session.
        g.clock = g.clock.addSecs(10);
        g.sensors.send(c.sample);
        EXPECT_TRUE(g.model->rules().satisfied().contains(below.id)) << qPrintable(c.reason);
        EXPECT_FALSE(g.model->rules().satisfied().contains(at.id)) << qPrintable(c.reason);
        EXPECT_EQ(g.provider.names(), QStringList{"Vellmora: " + c.reason});
    }
}

// -- Notification actions -------------------------------------------------------------------------

TEST_F(AppModelTest, ExtendWithoutManualSessionStartsThirtyMinutesInTheModeSetting) {
    settings.setMode(Mode::system);
    model->startMonitoring();
    holdingRule();
    test::LogCapture log;
    // The rule's session cannot be extended, as it has no end. Without a manual session to
    // lengthen, the action starts one of 30 minutes beside it.
    notifier.answer(NotificationAction::extend);
    ASSERT_TRUE(power.manualSession());
    EXPECT_EQ(power.manualSession()->end, t0.addSecs(1800));
    EXPECT_EQ(power.manualSession()->mode, Mode::system);
    EXPECT_EQ(power.manualSession()->source, Source::manual);
    EXPECT_EQ(log.count("power", "Manual session started (manual)"), 1);
    EXPECT_EQ(power.ruleSessions().size(), 1u);

    clock = t0.addSecs(600);
    notifier.answer(NotificationAction::extend);
    // Now a manual session exists, so its end moves on: 1800 + 1800 = 3600 seconds, not 600 + 1800
    // = 2400. The unchanged log count confirms that no new session was started.
    EXPECT_EQ(manualEnd(), t0.addSecs(3600));
    EXPECT_EQ(log.count("power", "Manual session started (manual)"), 1);
}

TEST_F(AppModelTest, StopAndOpenActions) {
    model->startMonitoring();
    const Rule rule = holdingRule();
    startFor(DurationChoice::preset(DurationPreset::hour1));
    // The stop action covers the rule as well and pauses it, since its condition still holds and
    // would otherwise open it again.
    notifier.answer(NotificationAction::stop);
    EXPECT_FALSE(power.isActive());
    EXPECT_EQ(model->rules().status(rule), RuleStatus::paused);

    notifier.answer(NotificationAction::open); // nobody asked to hear of it
    int opened = 0;
    QObject::connect(model.get(), &AppModel::openRequested, [&] { ++opened; });
    notifier.answer(NotificationAction::open);
    // A signal is not kept for later listeners, so just the second action, sent after the
    // connection, is counted.
    EXPECT_EQ(opened, 1);
}

// Stop ends the manual and the rule sessions together: ending one first made the system take (or
// rename) a lock for the other on the way to none.
TEST_F(AppModelTest, StopTakesNoLockOnTheWayToNone) {
    model->startMonitoring();
    // Both modes are tried because the manual session may ask for a different kind of lock than
    // the rule does, and the lock left for the remaining session would then differ too.
    for (Mode manualMode : {Mode::system, Mode::display}) {
        const Rule rule = holdingRule();
        model->start(std::optional(3600.0), manualMode, Source::manual);
        ASSERT_TRUE(power.isActive());
        // Starting the sessions takes locks of its own, so the count is read just before the stop
        // and must be the same after it.
        const int takes = provider.takes;
        model->stop();
        EXPECT_EQ(provider.takes, takes) << int(manualMode);
        EXPECT_TRUE(provider.held.empty());
        EXPECT_EQ(model->rules().status(rule), RuleStatus::paused);
    }
}

// -- Settings changes -----------------------------------------------------------------------------

TEST_F(AppModelTest, ShortcutIsRegisteredAgainOnlyWhenItChanged) {
    // Before monitoring nothing is registered.
    settings.setShortcutRawValue("Ctrl+Alt+Shift+Super+KEY_W");
    settings.setShortcutRawValue("Ctrl+Alt+Super+KEY_W");
    EXPECT_TRUE(hotkeys.take().isEmpty());
    model->startMonitoring();
    // Monitoring registers the text as it stands at that moment. The one written first was
    // replaced before anything was registered.
    EXPECT_EQ(hotkeys.take(), QStringList{"register Ctrl+Alt+Super+KEY_W toggle"});
    EXPECT_FALSE(model->isShortcutInUse());

    // The steps run in order on one model, and each row's expected calls depend on what the rows
    // before it left registered.
    struct Step {
        const char* what;
        QString text;
        bool refuse;
        QStringList calls;
        bool inUse;
    } steps[] = {
        {"the same text", "Ctrl+Alt+Super+KEY_W", false, {}, false},
        {"the same shortcut spelt otherwise", "0013:+1835008", false, {}, false},
        {"a bit outside the modifiers", "13:1835009", false, {}, false},
        {"Shift added",
         "Ctrl+Alt+Shift+Super+KEY_W",
         false,
         {"register Ctrl+Alt+Shift+Super+KEY_W toggle"},
         false},
        {"Shift added, again", "Ctrl+Alt+Shift+Super+KEY_W", false, {}, false},
        {"a text that does not parse", "13:", false, {"unregister toggle"}, false},
        {"another text that does not parse", "W:ctrl", false, {}, false},
        {"no shortcut", "", false, {}, false},
        {"refused", "Ctrl+Alt+Super+KEY_W", true, {"register Ctrl+Alt+Super+KEY_W toggle"}, true},
        {"refused and unchanged: not retried", "Ctrl+Alt+Super+KEY_W", false, {}, true},
        {"changed after a refusal",
         "Ctrl+Alt+Super+KEY_Q",
         false,
         {"register Ctrl+Alt+Super+KEY_Q toggle"},
         false},
        {"cleared", "", false, {"unregister toggle"}, false},
    };
    // Registration follows the parsed shortcut and not the text: another spelling of the same keys
    // makes no call. Text that does not parse counts as no shortcut, so the first such step
    // unregisters and the next ones have nothing left to do.
    for (const auto& s : steps) {
        // Set before the write, because the model registers while the setting is being written. A
        // refused shortcut stays marked as in use when the same text is written again, even though
        // the fake would now accept it.
        hotkeys.refuse = s.refuse;
        settings.setShortcutRawValue(s.text);
        EXPECT_EQ(hotkeys.take(), s.calls) << s.what;
        EXPECT_EQ(model->isShortcutInUse(), s.inUse) << s.what;
    }

    // Other settings leave the registration alone.
    settings.setShortcutRawValue("Ctrl+Alt+Super+KEY_W");
    // Drops the call made by restoring the shortcut, so that the check below sees only what the
    // other settings cause.
    hotkeys.take();
    settings.setMode(Mode::system);
    settings.setBatteryThreshold(30);
    EXPECT_TRUE(hotkeys.take().isEmpty());
}

TEST_F(AppModelTest, ShortcutTogglesWithItsSourceAndTellsTheDelegate) {
    int toasts = 0;
    // Adds 1 for each signal and 10 more if a session is active at that moment. The sum thus shows
    // both how often the signal came and that it came after the toggle: 11 after the start, then
    // 12 after the stop.
    QObject::connect(model.get(), &AppModel::shortcutToggled,
                     [&] { toasts += 1 + int(power.isActive()) * 10; });
    model->startMonitoring();
    // Starting to monitor registered the shortcut and handed over this callback. Calling it stands
    // for a key press.
    ASSERT_TRUE(hotkeys.action);
    test::LogCapture log;
    hotkeys.action();
    ASSERT_TRUE(power.manualSession());
    EXPECT_EQ(power.manualSession()->source, Source::shortcut);
    EXPECT_TRUE(log.contains("power", "Manual session started (shortcut)"));
    EXPECT_EQ(toasts, 11); // after the toggle
    hotkeys.action();
    EXPECT_FALSE(power.isActive());
    EXPECT_EQ(toasts, 12);
}

TEST_F(AppModelTest, ModeSettingAppliesToTheRunningManualSession) {
    model->startMonitoring();
    startFor(DurationChoice::preset(DurationPreset::hour1));
    ASSERT_EQ(power.manualSession()->mode, Mode::display);
    // The running session changes its mode in place. Without that, the setting would first count
    // at the next start.
    settings.setMode(Mode::system);
    EXPECT_EQ(power.manualSession()->mode, Mode::system);
    EXPECT_EQ(power.effectiveMode(), Mode::system);
}

TEST_F(AppModelTest, RulesReachTheEngineOnlyWhenTheListDiffers) {
    model->startMonitoring();
    Rule cpu(Kind::cpu);
    settings.setRules({cpu});
    EXPECT_EQ(model->rules().rules(), QList<Rule>{cpu});
    EXPECT_TRUE(sensors.cpuSampling);

    // Writes of other settings and of the same list leave the engine's list alone.
    const int updates = sensors.samplingCalls;
    // This one sample leaves a mark in the rule's detector. If the same list were handed to the
    // engine again, the count below could be lost.
    sensors.send(SensorEvent::cpuSample(0.9));
    settings.setMode(Mode::system);
    settings.setRules({cpu});
    EXPECT_EQ(sensors.samplingCalls, updates);
    EXPECT_EQ(model->rules().detectors().at(cpu.id).samplesAbove, 1);

    // Disabling the rule makes the list differ, so it does reach the engine: the detector goes,
    // and sampling stops as no enabled rule needs it.
    cpu.isEnabled = false;
    settings.setRules({cpu});
    EXPECT_FALSE(sensors.cpuSampling);
    EXPECT_TRUE(model->rules().detectors().empty());
}

// -- The default until time -----------------------------------------------------------------------

TEST(AppModelDefaultUntilTime, FirstFullHourMoreThanAnHourLater) {
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone lordHowe("Australia/Lord_Howe"); // moves its clocks by half an hour
    // Takes a wall-clock time in the given zone. The repeated hour in autumn has two instants for
    // one wall-clock time, so that case is written in UTC with the helper below.
    const auto at = [](const QTimeZone& z, QDate d, QTime t) { return QDateTime(d, t, z).toUTC(); };
    const auto utc = [](QDate d, QTime t) { return QDateTime(d, t, QTimeZone::utc()); };
    // An ordinary day and the two days on which Berlin changes its clocks in 2026.
    const QDate day(2026, 3, 2), spring(2026, 3, 29), autumn(2026, 10, 25);
    // One real hour is added, then the next full local hour after that is taken. From 09:00:00,
    // 10:00 is exactly an hour away and not more, so 11:00 results; from 08:59:59 it is 10:00.
    // Across the spring gap, 01:20 plus an hour reads 03:20, which gives 04:00. At Lord Howe,
    // 01:15 plus an hour reads 02:45, which gives 03:00.
    struct Case {
        const char* what;
        QTimeZone zone;
        QDateTime from, expected;
    } cases[] = {
        {"09:20", berlin, at(berlin, day, {9, 20}), at(berlin, day, {11, 0})},
        {"09:00:00", berlin, at(berlin, day, {9, 0, 0}), at(berlin, day, {11, 0})},
        {"08:59:59", berlin, at(berlin, day, {8, 59, 59}), at(berlin, day, {10, 0})},
        {"09:00:00.001", berlin, at(berlin, day, {9, 0, 0, 1}), at(berlin, day, {11, 0})},
        {"23:30, into the next day", berlin, at(berlin, day, {23, 30}), at(berlin, day.addDays(1), {1, 0})},
        {"00:30 before the spring gap: 02:00 does not exist", berlin, at(berlin, spring, {0, 30}),
         at(berlin, spring, {3, 0})},
        {"01:20 before the spring gap", berlin, at(berlin, spring, {1, 20}), at(berlin, spring, {4, 0})},
        {"00:15 before the repeated hour: its first 02:00", berlin, utc(autumn.addDays(-1), {22, 15}),
         utc(autumn, {0, 0})},
        {"half-hour gap, landing after it", lordHowe, at(lordHowe, {2026, 10, 4}, {1, 15}),
         at(lordHowe, {2026, 10, 4}, {3, 0})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppModel::defaultUntilTime(c.from, c.zone), c.expected)
            << c.what << ": got "
            << qPrintable(AppModel::defaultUntilTime(c.from, c.zone).toString(Qt::ISODate));
}

} // namespace
