// SPDX-License-Identifier: MIT
#include "Engine/PowerAssertionManager.h"
#include "Engine/SystemPowerAssertions.h"
#include "FakeScheduler.h"
#include "Platform/PowerInhibitor.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QProcess>
#include <gtest/gtest.h>

using test::Bus;
using test::MockService;

namespace {

using Inhibitor = test::LogindInhibitor;
using test::logindInhibitors;

// Polls for up to five seconds because locks are taken and given back asynchronously. The whole
// list must match, order included, so an empty expected list waits for the last lock to go.
bool listIs(const MockService& logind, const std::vector<Inhibitor>& expected) {
    return test::waitUntil([&] { return logindInhibitors(logind) == expected; }, 5000);
}

using Cookie = test::SessionInhibitor;

// A mock that does not answer holds nothing here.
std::vector<Cookie> cookies(const MockService& mock, const QString& path, const QString& iface) {
    return test::sessionInhibitors(mock, path, iface).value_or(std::vector<Cookie>{});
}

std::vector<Cookie> gnomeInhibitors(const MockService& gnome) {
    return cookies(gnome, "/org/gnome/SessionManager", "org.gnome.SessionManager");
}

// Held by pointer so that a test can end the service with reset() in mid-session and start it
// afresh.
std::unique_ptr<MockService> startLogind() {
    return std::make_unique<MockService>("logind", Bus::System, "org.freedesktop.login1");
}
std::unique_ptr<MockService> startGnomeSession() {
    return std::make_unique<MockService>(test::templatePath("gnome_session"), Bus::Session,
                                         "org.gnome.SessionManager");
}

// Counts only warnings of the power category, so that tests can demand exactly one message per
// outage; an informational line with the same text does not count.
int warnings(const test::LogCapture& log, const QString& fragment) {
    int n = 0;
    for (const auto& line : log.lines())
        if (line.type == QtWarningMsg && line.category == "power" && line.message.contains(fragment)) ++n;
    return n;
}

PowerSession manual(PowerSession::Mode mode) {
    return PowerSession{QUuid::createUuid(),          mode, "Manual", QDateTime::currentDateTimeUtc(), {},
                        PowerSession::Source::manual, {}};
}

// The application's own stack over the private buses.
struct Stack {
    // The members build on each other from top to bottom and are destroyed in reverse, so the
    // manager goes before the provider and the inhibitor it works through. Only the deadline is
    // faked; the requests travel over real D-Bus connections to mock services.
    PowerInhibitor inhibitor{QDBusConnection::systemBus(), QDBusConnection::sessionBus()};
    SystemPowerAssertions provider{inhibitor};
    test::FakeScheduler deadline;
    PowerAssertionManager manager{provider, deadline, [] { return QDateTime::currentDateTimeUtc(); }};

    // setManualSession only records the session; the reconcile sends the lock requests, whose
    // replies arrive later, so a caller has to wait for the effect.
    void start(PowerSession::Mode mode) {
        manager.setManualSession(manual(mode));
        manager.reconcile();
    }
    // Settled says that no answer is being waited for, not that a lock is held: it also becomes
    // true after a refusal or once patience has run out.
    bool settled() {
        return test::waitUntil([&] { return inhibitor.isSettled(); }, 5000);
    }
};

struct PowerInhibitorBusTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning()) << "run under tests/harness/run-with-services";
    }
};

} // namespace

TEST_F(PowerInhibitorBusTest, LogindLockFollowsTheSessionsModeAndNameAndIsNeverMissingOnTheWay) {
    auto logind = startLogind();
    ASSERT_TRUE(logind->isRunning());
    Stack stack;
    stack.start(PowerSession::Mode::system);
    EXPECT_TRUE(listIs(*logind, {{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));

    // Each step: a rename (a rule leads now), then a change of mode. Until the new lock is there,
    // the old one stays.
    const QUuid rule = QUuid::createUuid();
    // Samples the list on every poll while the new lock is on its way. alwaysHeld stays false once
    // a sample was empty, even if the expected lock arrives later. During the change old and new
    // may both be listed, so arrival means exactly one entry, the expected one.
    const auto stepKeepsALock = [&](const std::function<void()>& step, const Inhibitor& expected) {
        step();
        bool alwaysHeld = true;
        const bool arrived = test::waitUntil(
            [&] {
                const auto list = logindInhibitors(*logind);
                alwaysHeld = alwaysHeld && !list.empty();
                return list == std::vector<Inhibitor>{expected};
            },
            5000);
        EXPECT_TRUE(arrived) << expected;
        EXPECT_TRUE(alwaysHeld) << expected;
    };
    // Dropping the manual session first leaves no gap: setManualSession does not reconcile, so the
    // manager first acts inside setRuleActivations, when the rule is already there. A reconcile
    // between the two lines would release the lock.
    const auto toTheRule = [&] {
        stack.manager.setManualSession(std::nullopt);
        stack.manager.setRuleActivations({{rule, "Rendering", PowerSession::Mode::system}});
    };
    stepKeepsALock(toTheRule, {"sleep", "Vellmora", "Vellmora: Rendering", "block"});
    const auto toDisplayMode = [&] {
        stack.manager.setRuleActivations({{rule, "Rendering", PowerSession::Mode::display}});
    };
    stepKeepsALock(toDisplayMode, {"idle:sleep", "Vellmora", "Vellmora: Rendering", "block"});

    stack.manager.setRuleActivations({});
    EXPECT_TRUE(listIs(*logind, {}));
}

TEST_F(PowerInhibitorBusTest, GnomeSessionGetsSuspendAndIdleFlagsAndTheSameCookieBack) {
    auto logind = startLogind();
    auto gnome = startGnomeSession();
    ASSERT_TRUE(gnome->isRunning());
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());

    const uint32_t sys = inhibitor.create(false, "Vellmora: Manual");
    const uint32_t disp = inhibitor.create(true, "Vellmora: Manual");
    ASSERT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).size() == 2; }));
    auto held = gnomeInhibitors(*gnome);
    // The flags are bits: 4 blocks suspend and 8 blocks idle, so system mode asks for 4 and
    // display mode for 4 + 8 = 12.
    EXPECT_EQ(held[0].flags, 4u);
    EXPECT_EQ(held[1].flags, 12u);
    EXPECT_EQ(held[0].app, "org.vellmora.Vellmora");
    EXPECT_EQ(held[0].reason, "Vellmora: Manual");
    // The mock can list a cookie before its reply has reached the inhibitor, so holding() is read
    // only after everything has been answered.
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isSettled(); }));
    EXPECT_EQ(inhibitor.holding(disp)->desktopLock, PowerInhibitor::Service::gnomeSession);
    EXPECT_TRUE(inhibitor.holding(disp)->displayLock);

    // A rename takes a new cookie under the new reason and returns the old one.
    inhibitor.rename(sys, "Vellmora: Rendering");
    // A size of 2 means that the old cookie has been returned. The renamed lock is the youngest,
    // so the list goes from system, display to display, renamed, and the new cookie is found at
    // index 1.
    ASSERT_TRUE(test::waitUntil([&] {
        held = gnomeInhibitors(*gnome);
        return held.size() == 2 && held[1].reason == "Vellmora: Rendering";
    }));
    const uint renamedCookie = held[1].cookie;

    inhibitor.release(sys);
    inhibitor.release(disp);
    EXPECT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).empty(); }));
    // The empty list shows that the cookies went, the recorded calls show how: release must pass
    // the cookie from the rename, not the first one handed out.
    bool uninhibitedRenamed = false;
    for (const auto& [method, args] : gnome->recordedCalls("/org/gnome/SessionManager"))
        if (method == "Uninhibit" && args.value(0).toUInt() == renamedCookie) uninhibitedRenamed = true;
    EXPECT_TRUE(uninhibitedRenamed);
}

TEST_F(PowerInhibitorBusTest, PowerManagementPairAndPortalAreTheFallbacks) {
    {
        MockService pm(test::templatePath("power_management"), Bus::Session,
                       "org.freedesktop.PowerManagement");
        MockService ss(test::templatePath("screensaver"), Bus::Session, "org.freedesktop.ScreenSaver");
        PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
        const auto pmList = [&] {
            return cookies(pm, "/org/freedesktop/PowerManagement/Inhibit",
                           "org.freedesktop.PowerManagement.Inhibit");
        };
        const auto ssList = [&] {
            return cookies(ss, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver");
        };
        const uint32_t sys = inhibitor.create(false, "Vellmora: Manual");
        ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isSettled(); }));
        // No logind here: the session layer alone holds.
        EXPECT_EQ(inhibitor.holding(sys)->desktopLock, PowerInhibitor::Service::powerManagement);
        EXPECT_FALSE(inhibitor.holding(sys)->sleepLock);
        EXPECT_EQ(pmList().size(), 1u);
        EXPECT_TRUE(ssList().empty()); // the display may sleep
        // Display mode needs both services, PowerManagement against sleep and ScreenSaver for the
        // display, so only this second lock brings an entry to ssList.
        const uint32_t disp = inhibitor.create(true, "Vellmora: Manual");
        EXPECT_TRUE(test::waitUntil([&] { return ssList().size() == 1u; }));
        inhibitor.release(disp);
        inhibitor.release(sys);
        EXPECT_TRUE(test::waitUntil([&] { return pmList().empty() && ssList().empty(); }));
    }
    {
        // The mocks of the first block are gone with its scope, so neither gnome-session nor
        // PowerManagement answers and the portal is reached. One portal request carries both bits:
        // suspend 4 + idle 8 = 12.
        MockService portal(test::templatePath("portal_inhibit"), Bus::Session,
                           "org.freedesktop.portal.Desktop");
        PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
        const auto list = [&] { return test::portalInhibitors(portal); };
        const uint32_t disp = inhibitor.create(true, "Vellmora: Manual");
        ASSERT_TRUE(test::waitUntil([&] { return list().size() == 1; }));
        EXPECT_EQ(list()[0].flags, 12u);
        EXPECT_EQ(list()[0].reason, "Vellmora: Manual");
        inhibitor.release(disp);
        EXPECT_TRUE(test::waitUntil([&] { return list().empty(); }));
    }
}

TEST_F(PowerInhibitorBusTest, WithNoServiceTheSessionStaysHoldsNothingAndSaysSoUntilLogindAnswers) {
    test::LogCapture log;
    Stack stack;
    int lockStateChanges = 0;
    QObject::connect(&stack.manager, &PowerAssertionManager::lockStateChanged, [&] { ++lockStateChanges; });
    stack.start(PowerSession::Mode::system);
    EXPECT_TRUE(stack.manager.isActive());
    // holdsNothing becomes true only after the services have failed the open session; right after
    // start the requests may still be under way, so it has to be awaited.
    ASSERT_TRUE(test::waitUntil([&] { return stack.manager.holdsNothing(); }));
    EXPECT_GE(lockStateChanges, 1);
    EXPECT_EQ(warnings(log, "Could not take the sleep inhibitor lock from logind: "
                            "org.freedesktop.DBus.Error.ServiceUnknown"),
              1);
    EXPECT_EQ(warnings(log, "No power service answered"), 1);
    EXPECT_EQ(log.countContaining("power", "IOPM"), 0);

    // Another start while nothing answers: no second warning for the same outage.
    stack.manager.setManualSession(std::nullopt);
    // The first session is really ended before the next one starts, so the count of one below
    // shows that the warning is tied to the outage and not to the session.
    stack.manager.reconcile();
    stack.start(PowerSession::Mode::system);
    ASSERT_TRUE(test::waitUntil([&] { return stack.manager.holdsNothing(); }));
    EXPECT_EQ(warnings(log, "from logind"), 1);

    // logind appears: the lock of the open session is taken without any new call from us.
    auto logind = startLogind();
    EXPECT_TRUE(listIs(*logind, {{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    ASSERT_TRUE(stack.settled());
    EXPECT_FALSE(stack.manager.holdsNothing());
    EXPECT_TRUE(log.contains("power", "The sleep inhibitor lock from logind is taken again"));
}

TEST_F(PowerInhibitorBusTest, LocksComeBackWhenLogindOrGnomeSessionRestartsDuringASession) {
    auto logind = startLogind();
    auto gnome = startGnomeSession();
    Stack stack;
    stack.start(PowerSession::Mode::display);
    ASSERT_TRUE(listIs(*logind, {{"idle:sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    ASSERT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).size() == 1; }));

    test::LogCapture log;
    // Ending the mock takes its name off the bus. gnome-session still holds its lock, so this is a
    // partial loss: a warning names the missing lock, but holdsNothing stays false.
    logind.reset();
    ASSERT_TRUE(test::waitUntil([&] { return warnings(log, "Only the desktop's lock") > 0; }));
    EXPECT_EQ(warnings(log, "Could not take the idle and sleep inhibitor lock from logind: "
                            "org.freedesktop.DBus.Error.ServiceUnknown"),
              1);
    EXPECT_EQ(
        warnings(log, "Only the desktop's lock from gnome-session is held: logind's sleep lock is missing"),
        1);
    EXPECT_FALSE(stack.manager.holdsNothing());
    logind = startLogind();
    EXPECT_TRUE(listIs(*logind, {{"idle:sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    EXPECT_TRUE(test::waitUntil([&] {
        return log.contains("power", "The idle and sleep inhibitor lock from logind is taken again");
    }));

    log.clear();
    gnome.reset();
    ASSERT_TRUE(test::waitUntil([&] { return warnings(log, "Only logind's lock is held") > 0; }));

    EXPECT_EQ(warnings(log, "Could not take the idle and suspend inhibitor lock from gnome-session: "
                            "org.freedesktop.DBus.Error.NameHasNoOwner"),
              1);
    EXPECT_EQ(warnings(log, "Only logind's lock is held: no desktop service keeps the display on"), 1);
    gnome = startGnomeSession();
    // The restarted mock begins with an empty list, so the one entry must come from a new request;
    // its flags and reason show that the session's mode and name were sent again.
    ASSERT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).size() == 1; }));
    EXPECT_EQ(gnomeInhibitors(*gnome)[0].flags, 12u);
    EXPECT_EQ(gnomeInhibitors(*gnome)[0].reason, "Vellmora: Manual");
    EXPECT_TRUE(test::waitUntil([&] { return log.contains("power", "Every lock is held again"); }));
    EXPECT_EQ(logindInhibitors(*logind).size(), 1u);
}

TEST_F(PowerInhibitorBusTest, AHungLogindHoldsUpNothingAndItsLateReplyIsGivenBack) {
    auto logind = startLogind();
    auto gnome = startGnomeSession();
    Stack stack;
    // Frozen before the session starts, logind keeps its bus name but answers nothing: the request
    // neither succeeds nor fails and stays open.
    logind->freeze();
    stack.start(PowerSession::Mode::system);
    // The desktop's lock arrives while logind hangs; the session is kept awake by it.
    ASSERT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).size() == 1; }));
    EXPECT_FALSE(stack.manager.holdsNothing());
    EXPECT_FALSE(stack.inhibitor.isSettled());

    // The session ends before logind answers: whatever it hands out later goes straight back.
    stack.manager.setManualSession(std::nullopt);
    stack.manager.reconcile();
    EXPECT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).empty(); }));
    logind->thaw();
    // logind runs again and has handed out the lock.
    ASSERT_EQ(logind->recordedCalls("/org/freedesktop/login1", "Inhibit").size(), 1u);
    // The recorded call above proves that the late request was served; without it an empty list
    // could also mean that none had arrived. The lock handed out for the ended session must be
    // dropped once its reply comes in.
    EXPECT_TRUE(listIs(*logind, {}));
    EXPECT_TRUE(stack.inhibitor.isSettled());
    EXPECT_FALSE(stack.inhibitor.isHoldingAnything());
}

// Run as a child by the next test: takes a lock and waits to be killed.
TEST_F(PowerInhibitorBusTest, DISABLED_HoldLockUntilKilled) {
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    inhibitor.create(false, "Vellmora: Manual");
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isHoldingAnything(); }));
    std::printf("holding\n");
    std::fflush(stdout);
    // Ends by itself after a minute if no kill comes. GoogleTest leaves DISABLED_ tests out unless
    // asked, so a normal run does not wait here.
    test::spin(60'000);
}

TEST_F(PowerInhibitorBusTest, LockDiesWithTheProcess) {
    auto logind = startLogind();
    QProcess child;
    // The child is this same test binary, with the filter naming the one disabled test. It
    // inherits the environment and with it the bus addresses, so it reaches the same mock logind.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=*DISABLED_HoldLockUntilKilled"});
    ASSERT_TRUE(test::waitUntil([&] { return logindInhibitors(*logind).size() == 1; }, 10000));
    EXPECT_TRUE(listIs(*logind, {{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    // On Unix kill() sends SIGKILL, so no destructor in the child can release the lock. It goes
    // because logind's lock is a file descriptor, which the kernel closes with the process.
    child.kill();
    child.waitForFinished(3000);
    EXPECT_TRUE(listIs(*logind, {}));
}

TEST_F(PowerInhibitorBusTest, AModeSwitchThatEveryServiceRefusesKeepsTheOldLock) {
    auto gnome = startGnomeSession();
    Stack stack;
    stack.start(PowerSession::Mode::system);
    ASSERT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).size() == 1; }));
    ASSERT_TRUE(stack.settled());

    // From now on gnome-session refuses every new lock.
    gnome->call("/org/gnome/SessionManager", "org.freedesktop.DBus.Mock", "AddMethod",
                {QStringLiteral("org.gnome.SessionManager"), QStringLiteral("Inhibit"),
                 QStringLiteral("susu"), QStringLiteral("u"),
                 QStringLiteral("raise dbus.exceptions.DBusException('Not allowed now', "
                                "name='org.freedesktop.DBus.Error.AccessDenied')")});
    // AddMethod has replaced Inhibit on the running mock, while Uninhibit and the cookies already
    // given stay as they were, so the old cookie can still be returned at the end.
    test::LogCapture log;
    stack.manager.setMode(PowerSession::Mode::display);
    ASSERT_TRUE(test::waitUntil([&] {
        return warnings(log, "Could not take the idle and suspend inhibitor lock from gnome-session: "
                             "org.freedesktop.DBus.Error.AccessDenied: Not allowed now") == 1;
    }));
    ASSERT_TRUE(stack.settled());
    // The system-mode cookie stays until a replacement holds; the computer is still kept awake.
    const auto held = gnomeInhibitors(*gnome);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].flags, 4u);
    EXPECT_FALSE(stack.manager.holdsNothing());
    EXPECT_TRUE(stack.inhibitor.isHoldingAnything());

    stack.manager.setManualSession(std::nullopt);
    stack.manager.reconcile();
    EXPECT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).empty(); }));
}

namespace {
// The stack with a short patience and no early retry, for the tests of a lock that does not come.
struct PatientStack {
    // Wired like Stack, but with its own timing. The retry is far off, so that a lock seen right
    // after a failure is the old one and not the fruit of another attempt.
    PowerInhibitor inhibitor{QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
                             PowerInhibitor::Timing{300, 60'000, 60'000, 500}};
    SystemPowerAssertions provider{inhibitor};
    test::FakeScheduler deadline;
    PowerAssertionManager manager{provider, deadline, [] { return QDateTime::currentDateTimeUtc(); }};

    // The manual session gives way to a rule of the same mode: the lock is renamed.
    void renameToARule() {
        // Nothing reconciles until the rule is in place on the next line. The leader is new but
        // the mode is the same, so the change comes down to a rename from "Vellmora: Manual" to
        // "Vellmora: Rendering".
        manager.setManualSession(std::nullopt);
        manager.setRuleActivations({{QUuid::createUuid(), "Rendering", PowerSession::Mode::system}});
    }
};
} // namespace

// A rename takes the new lock before it gives back the one held: when logind refuses the new one, the
// held lock stays, under its old name.
TEST_F(PowerInhibitorBusTest, ARenameWhoseNewLockIsRefusedKeepsTheHeldLock) {
    auto logind = startLogind();
    PatientStack stack;
    stack.manager.setManualSession(manual(PowerSession::Mode::system));
    stack.manager.reconcile();
    ASSERT_TRUE(listIs(*logind, {{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    ASSERT_TRUE(test::waitUntil([&] { return stack.inhibitor.isSettled(); }));

    logind->call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock", "AddMethod",
                 {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"),
                  QStringLiteral("ssss"), QStringLiteral("h"),
                  QStringLiteral("raise dbus.exceptions.DBusException('Not now', "
                                 "name='org.freedesktop.DBus.Error.AccessDenied')")});
    // Counts the calls made before the rename. Waiting for a higher number first makes sure that
    // the refused request was really sent; a wait for settled alone could pass on the state from
    // before.
    const auto refused = logind->recordedCalls("/org/freedesktop/login1", "Inhibit").size();
    stack.renameToARule();
    ASSERT_TRUE(test::waitUntil(
        [&] { return logind->recordedCalls("/org/freedesktop/login1", "Inhibit").size() > refused; }));
    ASSERT_TRUE(test::waitUntil([&] { return stack.inhibitor.isSettled(); }));
    // The old name stays visible although the rule leads now: logind cannot change the text of a
    // lock in place, so a new name needs a new lock, and that one was refused.
    EXPECT_EQ(logindInhibitors(*logind),
              (std::vector<Inhibitor>{{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    EXPECT_FALSE(stack.manager.holdsNothing());
    EXPECT_TRUE(stack.inhibitor.isHoldingAnything());
}

// The same when logind does not answer in time: the held lock stays, and when the new one comes after
// all, the old goes only then; no moment without a lock.
TEST_F(PowerInhibitorBusTest, ARenameWhoseNewLockTimesOutKeepsTheHeldLock) {
    auto logind = startLogind();
    PatientStack stack;
    stack.manager.setManualSession(manual(PowerSession::Mode::system));
    stack.manager.reconcile();
    ASSERT_TRUE(listIs(*logind, {{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    ASSERT_TRUE(test::waitUntil([&] { return stack.inhibitor.isSettled(); }));

    logind->freeze();
    stack.renameToARule();
    // Patience runs out: the rename counts as failed for now, and nothing held is given back.
    ASSERT_TRUE(test::waitUntil([&] { return stack.inhibitor.isSettled(); }));
    EXPECT_FALSE(stack.manager.holdsNothing());
    EXPECT_TRUE(stack.inhibitor.isHoldingAnything());
    logind->thaw();
    // logind answers again: from then on one lock, never none.
    bool alwaysHeld = true;
    // The condition returns false on purpose, so waitUntil runs the full 1500 ms and samples the
    // list on each poll; its result carries nothing. One empty sample is enough to turn alwaysHeld
    // false for good.
    test::waitUntil(
        [&] {
            alwaysHeld = alwaysHeld && !logindInhibitors(*logind).empty();
            return false;
        },
        1500);
    const auto held = logindInhibitors(*logind);
    // Old and new lock may overlap for a while, but at the end exactly one must be left: two would
    // mean that the old one was not given back, none that too much was.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.front().what, "sleep");
    EXPECT_TRUE(alwaysHeld);
}

// The portal stands in while no desktop service answers; when gnome-session comes (back), the desktop's
// lock moves to it, which the user's session shows and honours better, and the portal's goes.
TEST_F(PowerInhibitorBusTest, ABetterDesktopServiceThatAppearsIsTaken) {
    MockService portal(test::templatePath("portal_inhibit"), Bus::Session, "org.freedesktop.portal.Desktop");
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    const uint32_t id = inhibitor.create(false, "Vellmora: Rendering");
    ASSERT_TRUE(test::waitUntil([&] { return test::portalInhibitors(portal).size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isSettled(); }));
    EXPECT_EQ(inhibitor.holding(id)->desktopLock, PowerInhibitor::Service::portal);

    auto gnome = startGnomeSession();
    ASSERT_TRUE(gnome->isRunning());
    // No call is made on the inhibitor here; it notices the new service and moves the lock itself.
    // The new entry is awaited first, then the end of the portal's.
    EXPECT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).size() == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return test::portalInhibitors(portal).empty(); }));
    // The id from create stays valid across the move, so the caller releases it as before, and the
    // release goes to the service that holds the lock now.
    EXPECT_EQ(inhibitor.holding(id)->desktopLock, PowerInhibitor::Service::gnomeSession);
    inhibitor.release(id);
    EXPECT_TRUE(test::waitUntil([&] { return gnomeInhibitors(*gnome).empty(); }));
}
