// SPDX-License-Identifier: MIT
#include "Engine/PowerAssertionManager.h"
#include "FakeProvider.h"
#include "FakeScheduler.h"
#include "TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Mode = PowerSession::Mode;
using Source = PowerSession::Source;

using test::FakeProvider;

const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

// Time moves only when a test assigns clock, which the manager reads through the lambda, and a
// deadline fires only when a test calls scheduler.handler. The fakes are declared before the
// manager that is built on them, so they are also destroyed after it.
struct Fixture : ::testing::Test {
    FakeProvider provider;
    test::FakeScheduler scheduler;
    QDateTime clock = t0;
    PowerAssertionManager manager{provider, scheduler, [this] { return clock; }};
    // Counts reconciled() signals, which shows whether a setter reconciles by itself:
    // setRuleActivations, setMode and extend do so on a real change, while setManualSession does
    // not and needs an explicit reconcile().
    int reconciles = 0;

    Fixture() {
        QObject::connect(&manager, &PowerAssertionManager::reconciled, [this] { ++reconciles; });
    }

    static PowerSession manualSession(std::optional<QDateTime> end, Mode mode = Mode::system,
                                      QDateTime start = t0) {
        // Each call draws a new id, so a test that needs the same session twice has to keep the
        // returned value. The last field, the rule id, stays null for a manual session.
        return PowerSession{QUuid::createUuid(), mode, QStringLiteral("Manual"), start, end,
                            Source::manual,      {}};
    }
    static PowerSession ruleSession(QUuid rule, QString reason, QDateTime start = t0,
                                    std::optional<QDateTime> end = {}) {
        return PowerSession{QUuid::createUuid(), Mode::system, reason, start, end, Source::rule, rule};
    }
    // Looks at the first held entry only, so the answer is clear only while at most one assertion
    // is held.
    QString heldName() const { return provider.held.empty() ? QString() : provider.held.begin()->second; }
};

TEST(PowerSessionTest, RawValuesRoundTripAndUnknownTextIsAbsent) {
    for (Mode m : PowerSession::allModes)
        EXPECT_EQ(PowerSession::modeFromRaw(PowerSession::rawValue(m)), m);
    for (Source s : {Source::manual, Source::shortcut, Source::intent, Source::rule})
        EXPECT_EQ(PowerSession::sourceFromRaw(PowerSession::rawValue(s)), s);
    EXPECT_FALSE(PowerSession::modeFromRaw(QStringLiteral("Display")));
    EXPECT_FALSE(PowerSession::sourceFromRaw(QStringLiteral("")));
}

// The order is decided by end, then start, then source. An end at t0+600 leads one at t0+300, a
// missing end counts as later than any end, even one 9e8 seconds (about 28 years) away, and with
// equal ends the earlier start leads. Only when both are equal does manual go before rule.
TEST(PowerSessionTest, OutranksByEndThenStartThenManualBeforeRule) {
    const QDateTime later = t0.addSecs(60);
    struct Case {
        const char* what;
        PowerSession a, b;
        bool aLeads, bLeads;
    } cases[] = {
        {"later end leads", Fixture::manualSession(t0.addSecs(600)), Fixture::manualSession(t0.addSecs(300)),
         true, false},
        {"no end beats any end", Fixture::ruleSession(QUuid::createUuid(), "r"),
         Fixture::manualSession(t0.addSecs(9e8)), true, false},
        {"equal ends: earlier start", Fixture::manualSession({}, Mode::system, t0),
         Fixture::ruleSession(QUuid::createUuid(), "r", later), true, false},
        {"same instant: manual before rule", Fixture::manualSession({}),
         Fixture::ruleSession(QUuid::createUuid(), "r"), true, false},
        {"two rules tie", Fixture::ruleSession(QUuid::createUuid(), "a"),
         Fixture::ruleSession(QUuid::createUuid(), "b"), false, false},
    };
    // Both directions are checked because outranks must be a strict order: at most one side may
    // lead, and a tie answers false both ways. Tied rules then keep the order of the activation
    // list.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.outranks(c.b), c.aLeads) << c.what;
        EXPECT_EQ(c.b.outranks(c.a), c.bLeads) << c.what;
    }
}

TEST_F(Fixture, SessionOrderAndEffectiveMode) {
    const QUuid r1 = QUuid::createUuid(), r2 = QUuid::createUuid();
    // Both rules are activated in one call at a standing clock and have no end, so they tie and
    // the list order decides between them.
    manager.setRuleActivations({{r1, "first", Mode::system}, {r2, "second", Mode::system}});
    manager.setManualSession(manualSession(t0.addSecs(1800), Mode::display));
    // Rule sessions have no end and lead the timed manual one, in the engine's order.
    auto list = manager.sessions();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].reason, "first");
    EXPECT_EQ(list[1].reason, "second");
    EXPECT_EQ(list[2].source, Source::manual);
    // The effective mode is not the leader's: the list is led by a system session, yet the one
    // display session at its end raises the whole to display.
    EXPECT_EQ(manager.effectiveMode(), Mode::display);

    // The same rules in another order: no reconcile, but the order follows.
    const int before = reconciles;
    manager.setRuleActivations({{r2, "second", Mode::system}, {r1, "first", Mode::system}});
    EXPECT_EQ(reconciles, before);
    EXPECT_EQ(manager.sessions()[0].reason, "second");

    manager.setManualSession(std::nullopt);
    EXPECT_EQ(manager.effectiveMode(), Mode::system);
    manager.setRuleSessions({});
    EXPECT_FALSE(manager.effectiveMode());
    EXPECT_FALSE(manager.isActive());
}

TEST_F(Fixture, ExpiryAtExactlyNowEndsTheSessionAndReleases) {
    manager.setManualSession(manualSession(t0.addSecs(60)));
    manager.reconcile();
    ASSERT_EQ(provider.held.size(), 1u);
    EXPECT_EQ(scheduler.at, t0.addSecs(60));

    test::LogCapture log;
    // The clock has to move before the handler runs, since expiry is judged against the clock: at
    // t0+60 the end equals now, and that already counts as passed.
    clock = t0.addSecs(60);
    const int before = reconciles;
    scheduler.handler(); // the deadline fires
    EXPECT_FALSE(manager.manualSession());
    EXPECT_TRUE(provider.held.empty());
    EXPECT_TRUE(log.contains("power", "Manual session ended"));
    EXPECT_TRUE(log.contains("power", "Assertion released"));
    // No session with an end is left, so no deadline may stay armed. The ending and the release
    // together take one reconcile, not two.
    EXPECT_FALSE(scheduler.at);
    EXPECT_EQ(reconciles, before + 1);
}

TEST_F(Fixture, SameModeAndNameMakesNoPlatformCall) {
    manager.setManualSession(manualSession({}));
    manager.reconcile();
    provider.calls.clear();
    manager.reconcile();
    manager.reconcile();
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_EQ(reconciles, 3); // reconciled() after every reconcile all the same
}

TEST_F(Fixture, ModeChangeCreatesBeforeReleasingAndKeepsOldOnFailure) {
    manager.setManualSession(manualSession({}, Mode::system));
    manager.reconcile();
    provider.calls.clear();

    provider.refuse = true;
    manager.setMode(Mode::display);
    // The refused create is recorded as an attempt, and no release follows it: the old assertion
    // is given up only once its replacement exists.
    EXPECT_EQ(provider.calls, (std::vector<QString>{"create display Vellmora: Manual"}));
    ASSERT_NE(manager.assertion(), nullptr);
    EXPECT_EQ(manager.assertion()->mode(), Mode::system); // old one still held
    // The session already carries the requested mode while the assertion still has the old one;
    // that difference is what the next reconcile has to make good.
    EXPECT_EQ(manager.manualSession()->mode, Mode::display);

    provider.refuse = false;
    provider.calls.clear();
    manager.reconcile(); // the next reconcile retries
    EXPECT_EQ(provider.calls, (std::vector<QString>{"create display Vellmora: Manual", "release 1"}));
    EXPECT_EQ(manager.assertion()->mode(), Mode::display);
}

TEST_F(Fixture, RefusedCreationKeepsSessionsOpenAndRetries) {
    test::LogCapture log;
    provider.refuse = true;
    manager.setManualSession(manualSession({}));
    manager.reconcile();
    EXPECT_TRUE(manager.isActive());
    EXPECT_EQ(manager.assertion(), nullptr);
    EXPECT_TRUE(log.contains("power", "Could not take the system assertion: refused"));
    EXPECT_EQ(reconciles, 1);
    provider.refuse = false;
    manager.reconcile();
    EXPECT_NE(manager.assertion(), nullptr);
}

TEST_F(Fixture, RenameFollowsLeaderAndFailedRenameIsRecorded) {
    const QUuid rule = QUuid::createUuid();
    manager.setManualSession(manualSession(t0.addSecs(600)));
    manager.reconcile();
    EXPECT_EQ(heldName(), "Vellmora: Manual");

    // The open-ended rule outranks the manual session ending at t0+600, so it gives the name. The
    // mode is unchanged, so the held assertion is renamed in place with setName instead of being
    // created anew.
    manager.setRuleActivations({{rule, "Builder is running", Mode::system}});
    EXPECT_EQ(provider.calls.back(), "setName 1 Vellmora: Builder is running");
    EXPECT_EQ(manager.assertion()->name(), "Vellmora: Builder is running");

    // A reason change keeps the session's identity and reaches the name.
    const auto before = manager.ruleSessions().at(rule);
    manager.setRuleActivations({{rule, "Builder is frontmost", Mode::system}});
    const auto after = manager.ruleSessions().at(rule);
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.start, before.start);
    EXPECT_EQ(manager.assertion()->name(), "Vellmora: Builder is frontmost");
    EXPECT_EQ(scheduler.at, t0.addSecs(600)); // the manual deadline stays armed behind the rule

    // The manual session expires: the assertion keeps running under the rule, untouched.
    provider.calls.clear();
    clock = t0.addSecs(600);
    manager.reconcile();
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_EQ(manager.assertion()->name(), "Vellmora: Builder is frontmost");
}

TEST_F(Fixture, RuleActivationsEqualListStoresOnlyTheOrder) {
    const QUuid a = QUuid::createUuid();
    manager.setRuleActivations({{a, "A", Mode::system}});
    const int before = reconciles;
    const auto calls = provider.calls.size();
    manager.setRuleActivations({{a, "A", Mode::system}});
    EXPECT_EQ(reconciles, before);
    EXPECT_EQ(provider.calls.size(), calls);
    // A mode change of a held rule is a change.
    manager.setRuleActivations({{a, "A", Mode::display}});
    EXPECT_EQ(reconciles, before + 1);
    manager.setRuleActivations({});
    EXPECT_TRUE(provider.held.empty());
}

TEST_F(Fixture, ExtendInItsFourCases) {
    struct Case {
        const char* what;
        std::optional<std::optional<QDateTime>> existing; // outer absent: no manual session
        std::optional<QDateTime> expectedEnd;
    } cases[] = {
        {"no session: new 30 minutes", std::nullopt, t0.addSecs(1800)},
        {"end passed 5 minutes ago: from now", std::optional<QDateTime>(t0.addSecs(-300)), t0.addSecs(1800)},
        {"ends in 10 minutes: pushed back", std::optional<QDateTime>(t0.addSecs(600)), t0.addSecs(2400)},
        {"until stopped: unchanged", std::optional<QDateTime>(), std::nullopt},
    };
    // Each case gets its own fakes and a manager standing at t0. An end already past counts from
    // now, giving t0+1800 and not -300+1800; an end still ahead is pushed back from itself,
    // 600+1800=2400; an open end stays open.
    for (const auto& c : cases) {
        FakeProvider p;
        test::FakeScheduler s;
        PowerAssertionManager m(p, s, [] { return t0; });
        int reconciled = 0;
        QObject::connect(&m, &PowerAssertionManager::reconciled, [&] { ++reconciled; });
        // Set without a reconcile, so an expired session is still there when extend runs, and the
        // single counted signal is extend's own.
        if (c.existing) m.setManualSession(manualSession(*c.existing));
        test::LogCapture log;
        m.extend(1800, Mode::display);
        ASSERT_TRUE(m.manualSession()) << c.what;
        EXPECT_EQ(m.manualSession()->end, c.expectedEnd) << c.what;
        EXPECT_EQ(reconciled, 1) << c.what;
        // Only a session made by extend logs a start; one already set, even past its end, is
        // prolonged and keeps its mode.
        EXPECT_EQ(log.contains("power", "Manual session started (manual)"), !c.existing) << c.what;
        // The mode argument applies only to a new session.
        EXPECT_EQ(m.manualSession()->mode, c.existing ? Mode::system : Mode::display) << c.what;
    }
}

TEST_F(Fixture, SetEndAndSetModeWithoutManualSessionDoNothing) {
    manager.setEnd(t0.addSecs(60));
    manager.setMode(Mode::display);
    EXPECT_EQ(reconciles, 0);
    EXPECT_TRUE(provider.calls.empty());

    manager.setManualSession(manualSession({}));
    manager.setEnd(t0.addSecs(60));
    EXPECT_EQ(scheduler.at, t0.addSecs(60));
    manager.setEnd(std::nullopt);
    EXPECT_FALSE(scheduler.at);
    const int before = reconciles;
    manager.setMode(Mode::system); // same mode: nothing
    EXPECT_EQ(reconciles, before);
}

TEST_F(Fixture, ObserversHearOnlyRealChanges) {
    int observed = 0;
    QObject::connect(&manager, &PowerAssertionManager::stateChanged, [&] { ++observed; });
    // The same value is set twice, id included, so the second call changes nothing and stays
    // silent. The same holds for clearing rules that are already empty.
    const auto session = manualSession({});
    manager.setManualSession(session);
    manager.setManualSession(session);
    EXPECT_EQ(observed, 1);
    manager.setRuleSessions({});
    EXPECT_EQ(observed, 1);
}

} // namespace
