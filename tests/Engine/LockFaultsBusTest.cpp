// SPDX-License-Identifier: MIT
// Each power service, frozen and resumed at the worst moments: what it lists afterwards is what the
// sessions want, and nothing once they stop. Short waits stand in for the program's longer ones.
#include "Engine/PowerAssertionManager.h"
#include "Engine/SystemPowerAssertions.h"
#include "FakeScheduler.h"
#include "Platform/PowerInhibitor.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <gtest/gtest.h>

using test::Bus;
using test::MockService;
using Mode = PowerSession::Mode;

namespace {

constexpr PowerInhibitor::Timing shortWaits{300, 100, 400, 500};

PowerSession manual(Mode mode) {
    return PowerSession{QUuid::createUuid(),          mode, "Manual", QDateTime::currentDateTimeUtc(), {},
                        PowerSession::Source::manual, {}};
}

// The application's own stack over the private buses.
struct Stack {
    PowerInhibitor inhibitor{QDBusConnection::systemBus(), QDBusConnection::sessionBus(), shortWaits};
    SystemPowerAssertions provider{inhibitor};
    test::FakeScheduler deadline;
    PowerAssertionManager manager{provider, deadline, [] { return QDateTime::currentDateTimeUtc(); }};

    void start(Mode mode) {
        manager.setManualSession(manual(mode));
        manager.reconcile();
    }
    void stop() {
        manager.setManualSession(std::nullopt);
        manager.reconcile();
    }
    bool settled() {
        return test::waitUntil([&] { return inhibitor.isSettled(); });
    }
    // Timers wake the process; at idle none may be armed.
    int armedTimers() const {
        int n = 0;
        for (const QTimer* t : inhibitor.findChildren<QTimer*>())
            if (t->isActive()) ++n;
        return n;
    }
};

enum class Kind { logind, gnomeSession, powerManagement, portal };

// One service under test and how to read its own list of the locks it holds.
struct Service {
    Kind kind;
    std::unique_ptr<MockService> mock;

    explicit Service(Kind kind) : kind(kind) {
        switch (kind) {
        case Kind::logind:
            mock = std::make_unique<MockService>("logind", Bus::System, "org.freedesktop.login1");
            break;
        case Kind::gnomeSession:
            mock = std::make_unique<MockService>(test::templatePath("gnome_session"), Bus::Session,
                                                 "org.gnome.SessionManager");
            break;
        case Kind::powerManagement:
            mock = std::make_unique<MockService>(test::templatePath("power_management"), Bus::Session,
                                                 "org.freedesktop.PowerManagement");
            break;
        case Kind::portal:
            mock = std::make_unique<MockService>(test::templatePath("portal_inhibit"), Bus::Session,
                                                 "org.freedesktop.portal.Desktop");
            break;
        }
    }

    // The mode of every lock the service lists, in its own terms: logind's "what", the others' flags
    // (PowerManagement has none: "held").
    std::vector<QString> locks() const {
        std::vector<QString> out;
        switch (kind) {
        case Kind::logind:
            for (const auto& i : test::logindInhibitors(*mock))
                out.push_back(i.what);
            break;
        case Kind::gnomeSession:
            for (const auto& i : test::sessionInhibitors(*mock, path(), "org.gnome.SessionManager")
                                     .value_or(std::vector<test::SessionInhibitor>{}))
                out.push_back(QString::number(i.flags));
            break;
        case Kind::powerManagement: {
            const auto held =
                test::sessionInhibitors(*mock, path(), "org.freedesktop.PowerManagement.Inhibit");
            out.assign(held ? held->size() : 0, "held");
            break;
        }
        case Kind::portal:
            for (const auto& i : test::portalInhibitors(*mock))
                out.push_back(QString::number(i.flags));
            break;
        }
        return out;
    }

    // The object that takes its locks.
    QString path() const {
        switch (kind) {
        case Kind::logind:
            return "/org/freedesktop/login1";
        case Kind::gnomeSession:
            return "/org/gnome/SessionManager";
        case Kind::powerManagement:
            return "/org/freedesktop/PowerManagement/Inhibit";
        case Kind::portal:
            return "/org/freedesktop/portal/desktop";
        }
        return {};
    }

    std::vector<QString> expected(Mode mode) const {
        const bool display = mode == Mode::display;
        switch (kind) {
        case Kind::logind:
            return {display ? "idle:sleep" : "sleep"};
        case Kind::gnomeSession:
        case Kind::portal:
            return {display ? "12" : "4"};
        case Kind::powerManagement:
            return {"held"};
        }
        return {};
    }

    bool listsExactly(const std::vector<QString>& wanted) const {
        return test::waitUntil([&] { return locks() == wanted; });
    }
};

const char* name(Kind kind) {
    switch (kind) {
    case Kind::logind:
        return "logind";
    case Kind::gnomeSession:
        return "gnomeSession";
    case Kind::powerManagement:
        return "powerManagement";
    case Kind::portal:
        return "portal";
    }
    return "";
}

// When the service hangs: while a Start waits for it, while a mode switch waits for it, or while a
// mode switch waits and the session then stops.
enum class Fault { frozenAtStart, frozenAtModeSwitch, frozenAtModeSwitchThenStop };

const char* name(Fault fault) {
    switch (fault) {
    case Fault::frozenAtStart:
        return "frozenAtStart";
    case Fault::frozenAtModeSwitch:
        return "frozenAtModeSwitch";
    case Fault::frozenAtModeSwitchThenStop:
        return "frozenAtModeSwitchThenStop";
    }
    return "";
}

struct LockFaultsBusTest : ::testing::TestWithParam<std::tuple<Kind, Fault>> {
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning()) << "run under tests/harness/run-with-services";
    }
};

} // namespace

TEST_P(LockFaultsBusTest, TheServicesOwnListFollowsTheSessionAfterItResumesAndIsEmptyAfterStop) {
    const auto [kind, fault] = GetParam();
    Service service(kind);
    ASSERT_TRUE(service.mock->isRunning());
    Stack stack;

    if (fault == Fault::frozenAtStart) {
        service.mock->freeze();
        stack.start(Mode::system);
        // Nothing answers in time: said so, and asked again meanwhile.
        ASSERT_TRUE(test::waitUntil([&] { return stack.manager.holdsNothing(); }));
        test::spin(shortWaits.firstRetryMs + shortWaits.patienceMs);
        service.mock->thaw();
        EXPECT_TRUE(service.listsExactly(service.expected(Mode::system)));
        EXPECT_TRUE(test::waitUntil([&] { return !stack.manager.holdsNothing(); }));
    } else {
        stack.start(Mode::display);
        ASSERT_TRUE(service.listsExactly(service.expected(Mode::display)));
        ASSERT_TRUE(stack.settled());
        service.mock->freeze();
        stack.manager.setMode(Mode::system);
        if (fault == Fault::frozenAtModeSwitchThenStop) {
            stack.stop();
            test::spin(2 * shortWaits.patienceMs);
        } else {
            ASSERT_TRUE(stack.settled());
            // The display-mode lock is not kept for a session that lets the display sleep.
            EXPECT_FALSE(stack.inhibitor.isHoldingAnything());
        }
        service.mock->thaw();
        if (fault == Fault::frozenAtModeSwitch) {
            EXPECT_TRUE(service.listsExactly(service.expected(Mode::system)));
            EXPECT_TRUE(test::waitUntil([&] { return stack.inhibitor.isHoldingAnything(); }));
            // Nothing more arrives later.
            test::spin(shortWaits.longestRetryMs);
            EXPECT_EQ(service.locks(), service.expected(Mode::system));
        }
    }
    // While wanted, it was asked again after it did not answer (the portal mock records no Inhibit of
    // its own): once at the start, or after the display-mode lock and the system-mode one.
    if (kind != Kind::portal && fault != Fault::frozenAtModeSwitchThenStop) {
        EXPECT_GE(service.mock->recordedCalls(service.path(), "Inhibit").size(),
                  fault == Fault::frozenAtStart ? 2u : 3u);
    }

    stack.stop();
    EXPECT_TRUE(service.listsExactly({}));
    EXPECT_FALSE(stack.inhibitor.isHoldingAnything());
    EXPECT_TRUE(test::waitUntil([&] { return stack.armedTimers() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(EveryServiceAndFault, LockFaultsBusTest,
                         ::testing::Combine(::testing::Values(Kind::logind, Kind::gnomeSession,
                                                              Kind::powerManagement, Kind::portal),
                                            ::testing::Values(Fault::frozenAtStart, Fault::frozenAtModeSwitch,
                                                              Fault::frozenAtModeSwitchThenStop)),
                         [](const auto& info) {
                             return std::string(name(std::get<0>(info.param))) + "_" +
                                    name(std::get<1>(info.param));
                         });

namespace {
struct PortalRefusalBusTest : ::testing::TestWithParam<const char*> {
    void SetUp() override { ASSERT_TRUE(test::servicesRunning()); }
};
} // namespace

// A backend that keeps only the screen on, answering before or after the reply that names the request.
TEST_P(PortalRefusalBusTest, ARefusedDisplayLockIsAskedAgainForTheScreenAlone) {
    MockService portal(test::templatePath("portal_inhibit"), Bus::Session, "org.freedesktop.portal.Desktop",
                       QJsonObject{{"refuse", 4}, {"respond", GetParam()}});
    Stack stack;
    stack.start(Mode::display);
    ASSERT_TRUE(stack.settled());
    const auto held = test::portalInhibitors(portal);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].flags, 8u);
    const auto h = stack.inhibitor.holding(stack.manager.assertion()->id());
    EXPECT_EQ(h->desktopLock, PowerInhibitor::Service::portal);
    EXPECT_TRUE(h->displayLock);

    // In system mode there is nothing the backend grants: nothing holds, and the manager says so.
    stack.manager.setMode(Mode::system);
    ASSERT_TRUE(test::waitUntil([&] { return stack.manager.holdsNothing(); }));
    EXPECT_TRUE(test::portalInhibitors(portal).empty());
    stack.stop();
    EXPECT_TRUE(test::waitUntil([&] { return test::portalInhibitors(portal).empty(); }));
    EXPECT_FALSE(stack.inhibitor.isHoldingAnything());
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterTheReply, PortalRefusalBusTest, ::testing::Values("before", "after"),
                         [](const auto& info) { return std::string(info.param); });

// Run as a child by the next test, on a system bus of that test's own: holds logind's lock, says so, and
// then checks what the loss of that bus leaves.
TEST(LockFaultsSystemBusBusTest, DISABLED_HoldThroughTheLossOfTheSystemBus) {
    test::LogCapture log;
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), shortWaits);
    SystemPowerAssertions provider(inhibitor);
    test::FakeScheduler deadline;
    PowerAssertionManager manager(provider, deadline, [] { return QDateTime::currentDateTimeUtc(); });
    manager.setManualSession(manual(Mode::system));
    manager.reconcile();
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isHoldingAnything() && inhibitor.isSettled(); }));
    EXPECT_FALSE(manager.holdsNothing());
    std::printf("holding\n");
    std::fflush(stdout);

    EXPECT_TRUE(test::waitUntil([&] { return manager.holdsNothing(); }, 10000));
    EXPECT_FALSE(inhibitor.isHoldingAnything());
    EXPECT_TRUE(
        log.contains("power", "No power service answered: nothing keeps the computer awake until one does"));
    EXPECT_EQ(log.countContaining("power", "Could not take the sleep inhibitor lock from logind: "
                                           "org.freedesktop.DBus.Error.Disconnected"),
              1);
}

// The system bus itself goes away while only logind's lock holds: that counts as logind gone.
TEST(LockFaultsSystemBusBusTest, LosingTheSystemBusCountsAsLosingLogind) {
    ASSERT_TRUE(test::servicesRunning());
    // A bus of this test's own, as the harness builds them: anyone may own names here.
    QTemporaryFile config;
    ASSERT_TRUE(config.open());
    config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>)");
    config.close();
    QProcess daemon;
    daemon.start("dbus-daemon", {"--nofork", "--print-address", "--config-file=" + config.fileName()});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(test::waitUntil([&] { return daemon.canReadLine(); }));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromUtf8(daemon.readLine()).trimmed());
    QProcess logind;
    logind.setProcessEnvironment(env);
    logind.setStandardOutputFile(QProcess::nullDevice());
    logind.start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "logind"});
    ASSERT_TRUE(logind.waitForStarted(5000));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=*DISABLED_HoldThroughTheLossOfTheSystemBus"});
    QString out;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            out += QString::fromUtf8(child.readAllStandardOutput());
            return out.contains("holding\n") || child.state() == QProcess::NotRunning;
        },
        15000))
        << out.toStdString();
    ASSERT_TRUE(out.contains("holding\n")) << out.toStdString();
    daemon.kill();
    daemon.waitForFinished(3000);
    EXPECT_TRUE(test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 15000));
    out += QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    logind.kill();
    logind.waitForFinished(3000);
}
