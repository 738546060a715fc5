// SPDX-License-Identifier: MIT
#include "Engine/RulesEngine.h"
#include "FakeScheduler.h"
#include "FakeSensors.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using test::FakeScheduler;
using test::FakeSensors;

// Passed to the engine explicitly, so the results don't depend on the time zone of the machine.
// Berlin is one hour ahead of UTC in winter and two in summer, which the daylight saving tests at
// the end build on.
const QTimeZone berlin("Europe/Berlin");

// Takes wall-clock time in Berlin and returns the instant in UTC: 12:00 on 25 March 2026 becomes
// 11:00 UTC. QDateTime compares instants, so these values can be checked against times written in
// either zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), berlin).toUTC();
}

Rule rule(Rule::Kind kind) {
    Rule r(kind);
    r.apps.clear();
    return r;
}

Rule appsRule(Rule::Kind kind, QList<AppRef> apps) {
    Rule r = rule(kind);
    r.apps = std::move(apps);
    return r;
}

// With no days given the window applies on each weekday, 1 being Sunday, so tests about times
// needn't care which day the clock shows.
Rule scheduleRule(TimeOfDay start, TimeOfDay end, QSet<qint64> days = {1, 2, 3, 4, 5, 6, 7}) {
    Rule r = rule(Rule::Kind::schedule);
    r.schedule = ScheduleWindow{std::move(days), start, end};
    return r;
}

// Nothing runs by itself here. A test changes the clock or a field of the sensors and then calls
// the engine, which picks up the new values during that call.
class RulesEngineTest : public ::testing::Test {
  protected:
    RulesEngineTest() {
        auto s = std::make_unique<FakeScheduler>();
        // Taken before the move below, after which the engine owns the scheduler and s is null.
        // The pointer stays valid only as long as the engine lives.
        scheduler = s.get();
        // Captures this instead of a copy of the time, so assigning to clock moves the engine's
        // idea of now.
        const auto now = [this] { return clock; };
        engine = std::make_unique<RulesEngine>(sensors, std::move(s), now, berlin);
        // Counts from construction on, so tests note the value before a step and compare the
        // difference.
        QObject::connect(engine.get(), &RulesEngine::evaluated, [this] { ++evaluatedCount; });
    }

    // Samples every ten seconds, as the model feeds them.
    void feed(Rule::Kind kind, std::initializer_list<double> values) {
        for (double v : values) {
            // The clock moves before the sample is recorded, so the first value lies ten seconds
            // after the current time and two values advance it by twenty. The sample and the
            // evaluation that follows then share the same instant.
            clock = clock.addSecs(10);
            engine->record(v, kind, clock);
            engine->evaluate();
        }
    }

    // Declared before the engine and therefore destroyed after it, which matters because the
    // engine keeps using this object: tests alter its fields after construction and expect the
    // engine to see them.
    FakeSensors sensors;
    FakeScheduler* scheduler = nullptr;
    QDateTime clock = local(2026, 3, 25, 12, 0); // a Wednesday
    std::unique_ptr<RulesEngine> engine;
    int evaluatedCount = 0;
};

} // namespace

TEST(ThresholdDetectorTest, TwoSamplesAboveStartIt) {
    struct Case {
        std::vector<double> samples;
        bool active;
    };
    // The threshold is 200, and it takes two samples in a row strictly above it. For 250, 150, 250
    // the count goes 1, 0, 1 and never reaches two; 201 and 250 are just enough.
    const Case cases[] = {
        {{250}, false},           {{250, 250}, true}, {{250, 150, 250}, false}, // the count restarts
        {{200, 200, 200}, false}, // exactly the threshold is below
        {{250, NAN, 250}, false}, // a value that cannot be compared counts as below
        {{201, 250}, true},
    };
    for (const auto& c : cases) {
        ThresholdDetector d(200);
        QDateTime t = local(2026, 1, 1, 0, 0);
        // The call below assigns t as well as passing it, so the samples arrive at 00:00:10,
        // 00:00:20 and so on.
        for (double v : c.samples)
            d.record(v, t = t.addSecs(10));
        EXPECT_EQ(d.isActive, c.active);
    }
}

TEST(ThresholdDetectorTest, CoolDownOfOneMinuteFromTheFirstSampleBelow) {
    // The instant of the first sample below the threshold. The two above it come 20 and 10 seconds
    // earlier, so a cool-down wrongly counted from the last high sample would end ten seconds
    // early and fail the check at 50 seconds.
    const QDateTime t0 = local(2026, 1, 1, 0, 0);
    ThresholdDetector d(200);
    d.record(250, t0.addSecs(-20));
    d.record(250, t0.addSecs(-10));
    ASSERT_TRUE(d.isActive);
    for (int s = 0; s <= 50; s += 10)
        d.record(100, t0.addSecs(s));
    EXPECT_TRUE(d.isActive);
    // Later low samples leave the start of the cool-down where it was; moving it along would keep
    // the detector active for as long as samples arrive.
    EXPECT_EQ(d.belowSince, t0);
    // Exactly sixty seconds is enough to end it.
    d.record(100, t0.addSecs(60));
    EXPECT_FALSE(d.isActive);
    EXPECT_EQ(d.belowSince, std::nullopt);

    ThresholdDetector e(200);
    e.record(250, t0.addSecs(-20));
    e.record(250, t0.addSecs(-10));
    // Low at 0, 10 and 20 seconds, high at 30, low again from 40. At 90 seconds only 50 have
    // passed since 40, though a cool-down still counted from 0 would have ended at 60. It ends at
    // 100. One high sample is enough to cancel, whereas starting takes two.
    for (int s = 0; s <= 20; s += 10)
        e.record(100, t0.addSecs(s));
    e.record(300, t0.addSecs(30)); // cancels the cool-down
    for (int s = 40; s <= 90; s += 10)
        e.record(100, t0.addSecs(s));
    EXPECT_TRUE(e.isActive); // below since t0 + 40 only
    e.record(100, t0.addSecs(100));
    EXPECT_FALSE(e.isActive);
}

TEST_F(RulesEngineTest, AThresholdChangeRestartsTheDetectorAndOtherEditsKeepIt) {
    Rule net = rule(Rule::Kind::network);
    net.networkThreshold = 200;
    engine->update({net});
    feed(Rule::Kind::network, {250, 250});
    ASSERT_EQ(engine->status(net), RuleStatus::active);

    // The same id with the same threshold keeps its detector, so the rule stays active without new
    // samples, and the activation takes over the edited mode at once.
    net.mode = PowerSession::Mode::system;
    engine->update({net});
    EXPECT_EQ(engine->status(net), RuleStatus::active);
    // value(0) returns a default activation for an empty list, so a missing one fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(engine->activations().value(0).mode, PowerSession::Mode::system);

    net.networkThreshold = 300;
    engine->update({net});
    EXPECT_EQ(engine->status(net), RuleStatus::waiting);
    // Equality with a newly made detector shows that the samples counted against the old threshold
    // are gone, and not merely that the rule is inactive.
    EXPECT_EQ(engine->detectors().at(net.id), ThresholdDetector(300));

    // Samples of another kind, and of a kind without rules, change nothing.
    feed(Rule::Kind::cpu, {99, 99});
    EXPECT_EQ(engine->detectors().at(net.id), ThresholdDetector(300));
}

TEST_F(RulesEngineTest, TwoNetworkRulesSwitchIndependently) {
    Rule low = rule(Rule::Kind::network), high = rule(Rule::Kind::network);
    low.networkThreshold = 100;
    high.networkThreshold = 500;
    engine->update({low, high});
    // Both detectors receive the same samples, and 300 lies above one threshold and below the
    // other.
    feed(Rule::Kind::network, {300, 300});
    EXPECT_EQ(engine->status(low), RuleStatus::active);
    EXPECT_EQ(engine->status(high), RuleStatus::waiting);
}

TEST_F(RulesEngineTest, SamplersRunWhileAnEnabledRuleOfTheirKindExists) {
    Rule net = rule(Rule::Kind::network);
    Rule cpu = rule(Rule::Kind::cpu);
    engine->update({net, cpu});
    // The fake logs each request to switch a sampler, so the last entry is the state the engine
    // left it in.
    EXPECT_EQ(sensors.networkCalls.back(), true);
    EXPECT_EQ(sensors.cpuCalls.back(), true);
    feed(Rule::Kind::network, {9999, 9999});
    ASSERT_TRUE(engine->detectors().at(net.id).isActive);

    // Disabling the rule drops its detector as well as stopping the sampler. Once enabled again it
    // has to see two new high samples, and the earlier 9999s count for nothing.
    net.isEnabled = false;
    engine->update({net, cpu});
    EXPECT_EQ(sensors.networkCalls.back(), false);
    EXPECT_EQ(sensors.cpuCalls.back(), true);
    EXPECT_EQ(engine->detectors().count(net.id), 0u);

    net.isEnabled = true;
    engine->update({net, cpu});
    EXPECT_EQ(sensors.networkCalls.back(), true);
    EXPECT_EQ(engine->detectors().at(net.id), ThresholdDetector(200)); // fresh

    // A change of kind drops the detector too.
    cpu.kind = Rule::Kind::powerAdapter;
    engine->update({net, cpu});
    EXPECT_EQ(sensors.cpuCalls.back(), false);
    EXPECT_EQ(engine->detectors().count(cpu.id), 0u);
    EXPECT_EQ(sensors.networkCalls.size(), sensors.cpuCalls.size()); // both calls on every update
}

TEST_F(RulesEngineTest, IncompleteRulesAreNeverSatisfied) {
    // The app is both running and frontmost, so only the empty app lists can keep the first two
    // rules from holding. Likewise 0:00 to 0:00 means all day, which leaves the empty set of days
    // as the reason for the third.
    sensors.apps = {QStringLiteral("org.example.A")};
    sensors.frontmost = QStringLiteral("org.example.A");
    const Rule running = appsRule(Rule::Kind::appsRunning, {});
    const Rule front = appsRule(Rule::Kind::appFrontmost, {});
    const Rule noDays = scheduleRule({0, 0}, {0, 0}, {});
    engine->update({running, front, noDays});
    for (const Rule& r : {running, front, noDays})
        EXPECT_EQ(engine->status(r), RuleStatus::waiting);
    EXPECT_TRUE(engine->satisfied().isEmpty());
    // A schedule without days has no boundary worth waking up for, so the engine cancels the timer
    // instead of arming it.
    EXPECT_EQ(scheduler->at, std::nullopt);
    EXPECT_GE(scheduler->cancels, 1);
}

TEST_F(RulesEngineTest, ConditionsReadTheSensors) {
    const Rule running =
        appsRule(Rule::Kind::appsRunning, {{QStringLiteral("org.example.A"), QStringLiteral("A")}});
    const Rule front =
        appsRule(Rule::Kind::appFrontmost, {{QStringLiteral("org.example.A"), QStringLiteral("A")}});
    const Rule power = rule(Rule::Kind::powerAdapter);
    const Rule display = rule(Rule::Kind::externalDisplay);
    // The fake starts out on AC power, as the tests that expect an active power rule straight
    // after update() rely on, so it is switched off for all four conditions to begin false.
    sensors.power.isOnACPower = false;
    engine->update({running, front, power, display});
    EXPECT_TRUE(engine->satisfied().isEmpty());

    sensors.apps = {QStringLiteral("ORG.EXAMPLE.A")}; // identifiers compare case-sensitively
    // Setting a field of the fake sends no event; the engine reads the sensors again when it
    // evaluates.
    engine->evaluate();
    EXPECT_TRUE(engine->satisfied().isEmpty());

    sensors.apps = {QStringLiteral("org.example.A")};
    sensors.frontmost = QStringLiteral("org.example.A");
    sensors.power.isOnACPower = true;
    sensors.display = true;
    engine->evaluate();
    EXPECT_EQ(engine->satisfied(), (QSet<QUuid>{running.id, front.id, power.id, display.id}));
    // satisfied() is a set and says nothing about order. The active rules have to come in the
    // order in which they were given to update().
    QList<QUuid> order;
    for (const Rule& r : engine->activeRules())
        order << r.id;
    EXPECT_EQ(order, (QList<QUuid>{running.id, front.id, power.id, display.id}));
}

TEST_F(RulesEngineTest, StopPausesUntilTheConditionEnds) {
    const Rule power = rule(Rule::Kind::powerAdapter);
    engine->update({power});
    ASSERT_EQ(engine->status(power), RuleStatus::active);
    int observed = 0;
    // Connected after the first update so that the rule becoming active isn't counted.
    QObject::connect(engine.get(), &RulesEngine::stateChanged, [&] { ++observed; });

    engine->suppressActive();
    EXPECT_EQ(engine->status(power), RuleStatus::paused);
    EXPECT_TRUE(engine->activations().isEmpty());
    EXPECT_EQ(observed, 1);
    engine->suppressActive(); // already paused: nothing differs
    EXPECT_EQ(observed, 1);
    engine->evaluate(); // still plugged in: stays paused
    EXPECT_EQ(engine->status(power), RuleStatus::paused);

    // The end of the condition also ends the pause: the rule leaves the suppressed set, so it
    // becomes active when the power returns. Without that step a rule stopped once would stay
    // paused for good.
    sensors.power.isOnACPower = false;
    engine->evaluate();
    EXPECT_EQ(engine->status(power), RuleStatus::waiting);
    EXPECT_TRUE(engine->suppressed().isEmpty());
    sensors.power.isOnACPower = true;
    engine->evaluate();
    EXPECT_EQ(engine->status(power), RuleStatus::active);
    // One change each for the pause, the end of the condition and the new start; more are
    // tolerated.
    EXPECT_GE(observed, 3);

    // Stop with nothing satisfied still tells the model, but no view: nothing differs.
    sensors.power.isOnACPower = false;
    // Leaves nothing satisfied before the counters are read, so only the effect of the stop below
    // is measured.
    engine->evaluate();
    const int before = evaluatedCount;
    observed = 0;
    engine->suppressActive();
    EXPECT_EQ(evaluatedCount, before + 1);
    EXPECT_EQ(observed, 0);
}

TEST_F(RulesEngineTest, TheBatteryGuardBlocksAndReleasesWithoutANewEvent) {
    const Rule power = rule(Rule::Kind::powerAdapter);
    const Rule display = rule(Rule::Kind::externalDisplay);
    sensors.display = true;
    engine->update({power, display});
    const int before = evaluatedCount;

    // Switching the guard evaluates by itself, so the caller needn't call evaluate(). The rules
    // still meet their conditions but yield no activations while blocked, which is how both return
    // on release with no sensor having changed.
    engine->setBlocked(true);
    EXPECT_EQ(evaluatedCount, before + 1);
    EXPECT_EQ(engine->status(power), RuleStatus::blocked);
    EXPECT_EQ(engine->status(display), RuleStatus::blocked);
    EXPECT_TRUE(engine->activations().isEmpty());
    engine->setBlocked(true);
    EXPECT_EQ(evaluatedCount, before + 1); // the same value again does nothing

    engine->setBlocked(false);
    EXPECT_EQ(evaluatedCount, before + 2);
    EXPECT_EQ(engine->activations().size(), 2);
}

// A rule paused by Stop that the battery guard then blocks reads the guard's status, not "paused": the
// guard is why it cannot hold; once the guard lets go it is paused again, as Stop left it.
TEST_F(RulesEngineTest, APausedRuleThatTheGuardBlocksReadsBlocked) {
    const Rule power = rule(Rule::Kind::powerAdapter);
    engine->update({power});
    engine->suppressActive();
    ASSERT_EQ(engine->status(power), RuleStatus::paused);
    engine->setBlocked(true);
    EXPECT_EQ(engine->status(power), RuleStatus::blocked);
    engine->setBlocked(false);
    EXPECT_EQ(engine->status(power), RuleStatus::paused);
}

TEST_F(RulesEngineTest, StatusOfDisabledAndUnknownRules) {
    Rule power = rule(Rule::Kind::powerAdapter);
    engine->update({power});
    ASSERT_TRUE(engine->satisfied().contains(power.id));
    // The engine still holds the enabled rule under the same id. status() has to look at the
    // isEnabled of the rule it is handed before looking the id up, or this copy would read as
    // active.
    Rule disabledCopy = power;
    disabledCopy.isEnabled = false;
    EXPECT_EQ(engine->status(disabledCopy), RuleStatus::disabled); // though still in satisfied
    // This rule has a new id that the engine was never given; it reads as disabled although the
    // computer is on AC power.
    EXPECT_EQ(engine->status(rule(Rule::Kind::powerAdapter)), RuleStatus::disabled);
}

TEST_F(RulesEngineTest, AFrontmostRuleWhereTheDesktopDoesNotTellIsOffNotWaiting) {
    const Rule front = appsRule(Rule::Kind::appFrontmost, {AppRef{"org.gnome.Builder", "Builder"}});
    engine->update({front});
    EXPECT_EQ(engine->status(front), RuleStatus::waiting);
    // No evaluation follows, so the second status can differ only if status() asks the sensors at
    // the moment of the call.
    sensors.tellsFrontmost = false;
    EXPECT_EQ(engine->status(front), RuleStatus::disabled);
}

TEST_F(RulesEngineTest, ReasonsOfEveryKind) {
    // Only the second app of the list below is present, so the reason has to name the app that
    // matches and not the first one chosen. With no match it falls back to "An app".
    sensors.apps = {QStringLiteral("org.example.B")};
    sensors.frontmost = QStringLiteral("org.example.B");
    const QList<AppRef> ab{{QStringLiteral("org.example.A"), QStringLiteral("Alpha")},
                           {QStringLiteral("org.example.B"), QStringLiteral("Beta")}};
    const QList<AppRef> c{{QStringLiteral("org.example.C"), QStringLiteral("Gamma")}};
    struct Case {
        Rule rule;
        const char* reason;
    };
    // None of these rules has been given to the engine: a reason is worked out from the rule and
    // the sensors alone, and the network, CPU and schedule texts appear without their conditions
    // being met.
    const Case cases[] = {
        {appsRule(Rule::Kind::appsRunning, ab), "Beta is running"},
        {appsRule(Rule::Kind::appsRunning, c), "An app is running"},
        {appsRule(Rule::Kind::appFrontmost, ab), "Beta is frontmost"},
        {appsRule(Rule::Kind::appFrontmost, c), "An app is frontmost"},
        {rule(Rule::Kind::powerAdapter), "On power adapter"},
        {rule(Rule::Kind::externalDisplay), "External display connected"},
        {rule(Rule::Kind::network), "Network busy"},
        {rule(Rule::Kind::cpu), "CPU busy"},
        {scheduleRule({9, 0}, {18, 0}), "Scheduled hours"},
    };
    for (const auto& c2 : cases)
        EXPECT_EQ(engine->reason(c2.rule), QString::fromUtf8(c2.reason));

    const Rule running = appsRule(Rule::Kind::appsRunning, ab);
    engine->update({running});
    EXPECT_EQ(engine->activations(),
              (QList<RuleActivation>{{running.id, QStringLiteral("Beta is running"), running.mode}}));
}

TEST_F(RulesEngineTest, EvaluatedAfterEveryEvaluationAndNoStateChangeForAnEqualList) {
    const Rule power = rule(Rule::Kind::powerAdapter);
    engine->update({power});
    int observed = 0;
    QObject::connect(engine.get(), &RulesEngine::stateChanged, [&] { ++observed; });
    const int before = evaluatedCount;
    // The same rules again, then a plain evaluation: evaluated fires for both runs, while
    // stateChanged stays silent because nothing differs from before.
    engine->update({power});
    engine->evaluate();
    EXPECT_EQ(evaluatedCount, before + 2);
    EXPECT_EQ(observed, 0);
}

TEST_F(RulesEngineTest, ScheduleOnASaturdayWaitsAndChecksAtTheEnd) {
    clock = local(2026, 3, 28, 10, 0); // Saturday
    // Saturday is day 7 and not among these days, so the rule waits. The timer is set from the
    // times alone: 9:00 has passed, so the next boundary is 18:00 the same day, even though
    // nothing will change then.
    const Rule work = scheduleRule({9, 0}, {18, 0}, {2, 3, 4, 5, 6});
    engine->update({work});
    EXPECT_TRUE(engine->activations().isEmpty());
    EXPECT_EQ(scheduler->at, local(2026, 3, 28, 18, 0));

    // The start belongs to the window, so the rule is active at 9:00 sharp. The next boundary must
    // lie strictly after now, which makes it 18:00 and not 9:00 again.
    clock = local(2026, 3, 30, 9, 0); // Monday at the start
    engine->evaluate();
    EXPECT_EQ(engine->status(work), RuleStatus::active);
    EXPECT_EQ(scheduler->at, local(2026, 3, 30, 18, 0));
}

TEST_F(RulesEngineTest, AnAllDayScheduleIsCheckedAtEveryMidnight) {
    clock = local(2026, 3, 25, 12, 0);
    // Equal start and end cover the whole of Wednesday, day 4. Such a window begins and ends at
    // midnight, so the check is due at 0:00 on the 26th and not at 7:00.
    engine->update({scheduleRule({7, 0}, {7, 0}, {4})});
    EXPECT_EQ(scheduler->at, local(2026, 3, 26, 0, 0));
}

TEST_F(RulesEngineTest, TheTimerGoesToTheEarliestBoundaryAndIsRearmed) {
    clock = local(2026, 3, 25, 8, 0);
    const Rule early = scheduleRule({8, 30}, {12, 0});
    const Rule later = scheduleRule({9, 0}, {17, 0});
    engine->update({early, later});
    // At 8:00 the boundaries ahead are 8:30, 9:00, 12:00 and 17:00, and one timer serves both
    // rules by taking the earliest.
    ASSERT_EQ(scheduler->at, local(2026, 3, 25, 8, 30));

    // The fake doesn't fire on its own. The clock has to reach the armed time before the handler
    // is called, since the handler evaluates at whatever time the clock shows and would otherwise
    // find 8:00 again.
    clock = *scheduler->at;
    const int before = evaluatedCount;
    scheduler->handler();
    EXPECT_EQ(evaluatedCount, before + 1);
    EXPECT_EQ(engine->status(early), RuleStatus::active);
    // The timer is armed anew after firing, now for the other rule's start at 9:00, which comes
    // before this rule's end at 12:00.
    EXPECT_EQ(scheduler->at, local(2026, 3, 25, 9, 0));

    // With no schedule rule left the timer is cancelled.
    engine->update({});
    EXPECT_EQ(scheduler->at, std::nullopt);
}

TEST(RulesEngineCalendarTest, NextBoundaryAcrossDaylightSavingNights) {
    struct Case {
        TimeOfDay time;
        QDateTime after;
        QDateTime expected;
    };
    // Expected instants on the nights of a change are in UTC, because Berlin wall time is missing
    // or ambiguous there. In spring 03:00 summer time is 01:00 UTC. In autumn the first 02:30 is
    // still summer time, 00:30 UTC; the repeat would be 01:30 UTC on the same day, while 02:30
    // winter time on the next day is 01:30 UTC on the 26th.
    const Case cases[] = {
        // Spring forward (29 March 2026, 02:00 → 03:00): 02:30 does not exist, 03:00 is the next existing
        // time.
        {{2, 30}, local(2026, 3, 29, 1, 0), QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc())},
        {{2, 0}, local(2026, 3, 29, 1, 0), QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc())},
        {{3, 0}, local(2026, 3, 29, 1, 0), QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc())},
        {{4, 0}, local(2026, 3, 29, 1, 0), QDateTime(QDate(2026, 3, 29), QTime(2, 0), QTimeZone::utc())},
        // Fall back (25 October 2026, 03:00 → 02:00): 02:30 happens twice, the first one counts…
        {{2, 30}, local(2026, 10, 25, 0, 0), QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc())},
        // …and once it has passed, the repeat is skipped for the next day.
        {{2, 30},
         QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()),
         QDateTime(QDate(2026, 10, 26), QTime(1, 30), QTimeZone::utc())},
        // Strictly after: a boundary equal to the instant is the next day's.
        {{9, 0}, local(2026, 3, 25, 9, 0), local(2026, 3, 26, 9, 0)},
        {{0, 0}, local(2026, 12, 31, 23, 59, 30), local(2027, 1, 1, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RulesEngine::nextDate(c.time, c.after, berlin), c.expected)
            << c.time.hour << ":" << c.time.minute << " after " << qPrintable(c.after.toString(Qt::ISODate));
    // Hours end at 23 and minutes at 59. A time outside that has no next date, and 24:00 isn't
    // taken as the following midnight.
    EXPECT_EQ(RulesEngine::nextDate({24, 0}, local(2026, 3, 25, 9, 0), berlin), std::nullopt);
    EXPECT_EQ(RulesEngine::nextDate({9, 60}, local(2026, 3, 25, 9, 0), berlin), std::nullopt);
}

TEST_F(RulesEngineTest, ADaylightSavingNightArmsTheTimerAtTheNextExistingTime) {
    // The same missing 02:30 as above, now through the whole engine. The window's end at 06:00
    // comes later, so the start decides the timer.
    clock = local(2026, 3, 29, 1, 0);
    engine->update({scheduleRule({2, 30}, {6, 0})});
    EXPECT_EQ(scheduler->at,
              QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc())); // 03:00 summer time
}
