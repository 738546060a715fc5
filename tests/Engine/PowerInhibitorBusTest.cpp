// SPDX-License-Identifier: MIT
#include "Engine/PowerAssertionManager.h"
#include "Engine/SystemPowerAssertions.h"
#include "Platform/PowerInhibitor.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QProcess>
#include <gtest/gtest.h>

using test::Bus;
using test::MockService;

namespace {

struct Inhibitor {
    QString what, who, why, mode;
    bool operator==(const Inhibitor&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Inhibitor& i) {
    return os << qPrintable(i.what) << "|" << qPrintable(i.who) << "|" << qPrintable(i.why) << "|"
              << qPrintable(i.mode);
}

// logind's ListInhibitors(): a(ssssuu) what, who, why, mode, uid, pid.
std::vector<Inhibitor> logindInhibitors(const MockService& logind) {
    std::vector<Inhibitor> out;
    const auto reply =
        logind.call("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "ListInhibitors");
    if (reply.isEmpty()) return out;
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        arg.beginStructure();
        arg >> what >> who >> why >> mode >> uid >> pid;
        arg.endStructure();
        out.push_back({what, who, why, mode});
    }
    arg.endArray();
    return out;
}

bool listIs(const MockService& logind, const std::vector<Inhibitor>& expected) {
    return test::waitUntil([&] { return logindInhibitors(logind) == expected; }, 3000);
}

// Our session-service templates: ListInhibitors() -> a(u s s u) or a(u s s).
struct Cookie {
    uint cookie;
    QString app, reason;
    uint flags;
};
std::vector<Cookie> sessionInhibitors(const MockService& mock, const QString& path, const QString& iface) {
    std::vector<Cookie> out;
    const auto reply = mock.call(path, iface, "ListInhibitors");
    if (reply.isEmpty()) return out;
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    const bool withFlags = arg.currentSignature() == QLatin1String("a(ussu)");
    arg.beginArray();
    while (!arg.atEnd()) {
        Cookie c{};
        arg.beginStructure();
        arg >> c.cookie >> c.app >> c.reason;
        if (withFlags) arg >> c.flags;
        arg.endStructure();
        out.push_back(c);
    }
    arg.endArray();
    return out;
}

struct PowerInhibitorBusTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning()) << "run under tests/harness/run-with-services";
    }
};

PowerSession manual(PowerSession::Mode mode) {
    return PowerSession{QUuid::createUuid(),          mode, "Manual", QDateTime::currentDateTimeUtc(), {},
                        PowerSession::Source::manual, {}};
}

} // namespace

TEST_F(PowerInhibitorBusTest, LogindLockFollowsTheSessionsModeAndName) {
    MockService logind("logind", Bus::System, "org.freedesktop.login1");
    ASSERT_TRUE(logind.isRunning());
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    SystemPowerAssertions provider(inhibitor);
    struct Never : DeadlineScheduling {
        void schedule(const QDateTime&, std::function<void()>) override {}
        void cancel() override {}
    } deadline;
    PowerAssertionManager manager(provider, deadline, [] { return QDateTime::currentDateTimeUtc(); });

    manager.setManualSession(manual(PowerSession::Mode::system));
    manager.reconcile();
    EXPECT_TRUE(listIs(logind, {{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));

    // Renaming: a rule leads now. The lock is never missing on the way.
    const QUuid rule = QUuid::createUuid();
    manager.setManualSession(std::nullopt);
    manager.setRuleActivations({{rule, "Rendering", PowerSession::Mode::system}});
    EXPECT_FALSE(logindInhibitors(logind).empty());
    EXPECT_TRUE(listIs(logind, {{"sleep", "Vellmora", "Vellmora: Rendering", "block"}}));

    // Switching mode: the display lock is taken before the sleep lock goes.
    manager.setRuleActivations({{rule, "Rendering", PowerSession::Mode::display}});
    EXPECT_FALSE(logindInhibitors(logind).empty());
    EXPECT_TRUE(listIs(logind, {{"idle:sleep", "Vellmora", "Vellmora: Rendering", "block"}}));

    manager.setRuleActivations({});
    EXPECT_TRUE(listIs(logind, {}));
}

TEST_F(PowerInhibitorBusTest, GnomeSessionGetsSuspendAndIdleFlagsAndTheSameCookieBack) {
    MockService logind("logind", Bus::System, "org.freedesktop.login1");
    MockService gnome(test::templatePath("gnome_session"), Bus::Session, "org.gnome.SessionManager");
    ASSERT_TRUE(gnome.isRunning());
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    EXPECT_EQ(inhibitor.sessionLayer(), PowerInhibitor::SessionLayer::gnomeSession);
    const auto list = [&] {
        return sessionInhibitors(gnome, "/org/gnome/SessionManager", "org.gnome.SessionManager");
    };

    const auto sys = inhibitor.create(false, "Vellmora: Manual");
    ASSERT_TRUE(sys.id);
    const auto disp = inhibitor.create(true, "Vellmora: Manual");
    ASSERT_TRUE(disp.id);
    auto held = list();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].flags, 4u);
    EXPECT_EQ(held[1].flags, 12u);
    EXPECT_EQ(held[0].app, "org.vellmora.Vellmora");
    EXPECT_EQ(held[0].reason, "Vellmora: Manual");

    // A rename takes a new cookie under the new reason and returns the old one.
    EXPECT_FALSE(inhibitor.rename(*sys.id, "Vellmora: Rendering"));
    held = list();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].reason, "Vellmora: Rendering");
    const uint renamedCookie = held[1].cookie;

    inhibitor.release(*sys.id);
    inhibitor.release(*disp.id);
    EXPECT_TRUE(list().empty());
    const auto calls = gnome.call("/org/gnome/SessionManager", "org.freedesktop.DBus.Mock", "GetCalls");
    ASSERT_FALSE(calls.isEmpty());
    bool uninhibitedRenamed = false;
    const QDBusArgument arg = calls.first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        qulonglong stamp = 0;
        QString method;
        QVariantList args;
        arg.beginStructure();
        arg >> stamp >> method >> args;
        arg.endStructure();
        if (method == "Uninhibit" && args.value(0).toUInt() == renamedCookie) uninhibitedRenamed = true;
    }
    arg.endArray();
    EXPECT_TRUE(uninhibitedRenamed);
}

TEST_F(PowerInhibitorBusTest, PowerManagementPairAndPortalAreTheFallbacks) {
    {
        MockService pm(test::templatePath("power_management"), Bus::Session,
                       "org.freedesktop.PowerManagement");
        MockService ss(test::templatePath("screensaver"), Bus::Session, "org.freedesktop.ScreenSaver");
        PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
        EXPECT_EQ(inhibitor.sessionLayer(), PowerInhibitor::SessionLayer::powerManagement);
        const auto pmList = [&] {
            return sessionInhibitors(pm, "/org/freedesktop/PowerManagement/Inhibit",
                                     "org.freedesktop.PowerManagement.Inhibit");
        };
        const auto ssList = [&] {
            return sessionInhibitors(ss, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver");
        };
        const auto sys = inhibitor.create(false, "Vellmora: Manual");
        ASSERT_TRUE(sys.id); // no logind here: the session layer alone is enough
        EXPECT_EQ(pmList().size(), 1u);
        EXPECT_TRUE(ssList().empty()); // the display may sleep
        const auto disp = inhibitor.create(true, "Vellmora: Manual");
        EXPECT_EQ(ssList().size(), 1u);
        inhibitor.release(*disp.id);
        inhibitor.release(*sys.id);
        EXPECT_TRUE(pmList().empty());
        EXPECT_TRUE(ssList().empty());
    }
    {
        MockService portal(test::templatePath("portal_inhibit"), Bus::Session,
                           "org.freedesktop.portal.Desktop");
        PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
        EXPECT_EQ(inhibitor.sessionLayer(), PowerInhibitor::SessionLayer::portal);
        const auto list = [&] {
            return portal.call("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Inhibit",
                               "ListInhibitors");
        };
        const auto disp = inhibitor.create(true, "Vellmora: Manual");
        ASSERT_TRUE(disp.id);
        const QDBusArgument arg = list().first().value<QDBusArgument>();
        arg.beginArray();
        QDBusObjectPath path;
        uint flags = 0;
        QString reason;
        arg.beginStructure();
        arg >> path >> flags >> reason;
        arg.endStructure();
        arg.endArray();
        EXPECT_EQ(flags, 12u);
        EXPECT_EQ(reason, "Vellmora: Manual");
        inhibitor.release(*disp.id);
        const QDBusArgument after = list().first().value<QDBusArgument>();
        after.beginArray();
        EXPECT_TRUE(after.atEnd());
        after.endArray();
    }
}

TEST_F(PowerInhibitorBusTest, NothingReachableFailsCreationAndKeepsThePreviousAssertion) {
    auto logind = std::make_unique<MockService>("logind", Bus::System, "org.freedesktop.login1");
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    SystemPowerAssertions provider(inhibitor);
    struct Never : DeadlineScheduling {
        void schedule(const QDateTime&, std::function<void()>) override {}
        void cancel() override {}
    } deadline;
    PowerAssertionManager manager(provider, deadline, [] { return QDateTime::currentDateTimeUtc(); });
    manager.setManualSession(manual(PowerSession::Mode::system));
    manager.reconcile();
    ASSERT_NE(manager.assertion(), nullptr);
    const uint32_t heldID = manager.assertion()->id();

    logind.reset(); // logind goes away; no session service either
    test::LogCapture log;
    manager.setMode(PowerSession::Mode::display);
    EXPECT_EQ(log.countContaining("power", "IOPMAssertionCreateWithName failed: "), 1);
    ASSERT_NE(manager.assertion(), nullptr);
    EXPECT_EQ(manager.assertion()->id(), heldID);
    EXPECT_EQ(manager.assertion()->mode(), PowerSession::Mode::system);
    EXPECT_TRUE(manager.isActive());

    manager.setManualSession(std::nullopt);
    manager.reconcile();
    EXPECT_FALSE(inhibitor.holds(heldID));

    log.clear();
    EXPECT_FALSE(provider.create(PowerSession::Mode::system, "Vellmora: Manual"));
    EXPECT_EQ(log.count("power", QStringLiteral("IOPMAssertionCreateWithName failed: %1").arg(-ENOTCONN)), 1);
}

// Run as a child by the next test: takes a lock and waits to be killed.
TEST_F(PowerInhibitorBusTest, DISABLED_HoldLockUntilKilled) {
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    ASSERT_TRUE(inhibitor.create(false, "Vellmora: Manual").id);
    std::printf("holding\n");
    std::fflush(stdout);
    test::spin(60'000);
}

TEST_F(PowerInhibitorBusTest, LockDiesWithTheProcess) {
    MockService logind("logind", Bus::System, "org.freedesktop.login1");
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=*DISABLED_HoldLockUntilKilled"});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return child.readAllStandardOutput().contains("holding") || logindInhibitors(logind).size() == 1;
        },
        10000));
    EXPECT_TRUE(listIs(logind, {{"sleep", "Vellmora", "Vellmora: Manual", "block"}}));
    child.kill();
    child.waitForFinished(3000);
    EXPECT_TRUE(listIs(logind, {}));
}
