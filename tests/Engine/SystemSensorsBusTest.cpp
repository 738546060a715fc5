// SPDX-License-Identifier: MIT
#include "Engine/RulesEngine.h"
#include "Engine/SystemSensors.h"
#include "Platform/ClockSetWatcher.h"
#include "Platform/UdevMonitor.h"
#include "TestSupport.h"

#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Runs SystemSensors against mocked D-Bus services and small folder trees, and checks which events
// it sends and what its getters answer afterwards. Services that should be there from the
// beginning are started before sensors(), which builds the object over the temporary folders,
// records its events and calls start(). A test then changes something on the bus or in a folder
// and lets waitFor() run the event loop until the event count is reached, or uses test::spin() to
// give an unwanted event time to show up. The last test builds its own object over the real /proc
// and joins it to a RulesEngine.
const QString fixtures = QStringLiteral(VELLMORA_TEST_FIXTURES "/sensors");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
using Kind = SensorEvent::Kind;

class SystemSensorsBusTest : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running. The folders are made up front so
    // that they exist when start() is called.
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("proc")));
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("etc")));
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("app.slice")));
    }

    // Builds and starts the object under test; a second call would replace it and end the life of
    // the reference returned before. X11 and device events are switched off so that the display
    // and hardware of the machine running the test have no say in the results.
    SystemSensors& sensors(const QString& sysTree = QStringLiteral("power-laptop"),
                           const QStringList& applicationDirs = {}) {
        SystemSensors::Environment env;
        env.applicationDirs = applicationDirs;
        env.procRoot = temp.filePath(QStringLiteral("proc"));
        env.sysRoot = fixtures + QLatin1Char('/') + sysTree;
        env.etcDir = temp.filePath(QStringLiteral("etc"));
        env.appSliceDir = temp.filePath(QStringLiteral("app.slice"));
        env.uid = ::getuid();
        env.useX11 = false;
        env.useDeviceEvents = false;
        object = std::make_unique<SystemSensors>(env);
        // Connected before start(), so an event sent during the start would be recorded; one test
        // relies on this when it expects none.
        QObject::connect(object.get(), &Sensors::sensorEvent,
                         [this](const SensorEvent& e) { events.push_back(e); });
        object->start();
        return *object;
    }

    int count(Kind kind) const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](auto& e) { return e.kind == kind; }));
    }
    // n is the total since the test began, not the number of further events: after one event,
    // waiting for 2 waits for one more. A total already reached returns true at once, so each wait
    // in a test needs a higher number than the last.
    bool waitFor(Kind kind, int n = 1) {
        return test::waitUntil([&] { return count(kind) >= n; }, 5000);
    }

    // A process of the user in an app unit, as /proc shows it.
    void addProcess(int pid, const QString& unit) {
        const QString dir = temp.filePath(QStringLiteral("proc/%1").arg(pid));
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile cgroup(dir + QStringLiteral("/cgroup"));
        ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
        // The cgroup v2 form: 0::, then a path that ends in the unit name. No exe link is written,
        // so the app can be named only through its unit; app-gnome-org.example.Foo-4242.scope
        // gives org.example.Foo.
        cgroup.write("0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + unit.toUtf8() + "\n");
    }

    // Declared before object, so the folders are still there while the sensors that use them are
    // destroyed.
    QTemporaryDir temp;
    std::unique_ptr<SystemSensors> object;
    std::vector<SensorEvent> events;
};

// Must run before sensors() if the first reading is to come from UPower, and the caller has to
// hold on to the returned mock for as long as the test needs it.
std::unique_ptr<test::MockService> upower(bool onBattery) {
    auto mock = std::make_unique<test::MockService>(QStringLiteral("upower"), test::Bus::System,
                                                    QStringLiteral("org.freedesktop.UPower"),
                                                    QJsonObject{{QStringLiteral("OnBattery"), onBattery}});
    // A battery of 40 units holding 37, charging.
    mock->call(upowerPath, mockInterface, QStringLiteral("SetupDisplayDevice"),
               {2u, 1u, 92.5, 37.0, 40.0, 10.0, qlonglong(0), qlonglong(3600), true, QStringLiteral(""), 1u});
    return mock;
}
} // namespace

TEST_F(SystemSensorsBusTest, UPowerGivesThePowerStateAndChangesOnlyWhenItDiffers) {
    const auto mock = upower(false);
    ASSERT_TRUE(mock->isRunning());
    auto& s = sensors();
    // The kernel's entries serve until UPower's answer comes, which the start does not wait for.
    EXPECT_EQ(s.powerState(), (PowerState{false, 92, false})); // power-laptop fixture
    ASSERT_TRUE(waitFor(Kind::powerChanged));
    EXPECT_EQ(s.powerState(), (PowerState{true, 92, true}));
    events.clear();

    mock->setProperty(upowerPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"),
                      true);
    ASSERT_TRUE(waitFor(Kind::powerChanged));
    EXPECT_EQ(s.powerState(), (PowerState{false, 92, true}));

    // The same value again: UPower still announces it, but nothing changed.
    mock->setProperty(upowerPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"),
                      true);
    test::spin(300);
    EXPECT_EQ(count(Kind::powerChanged), 1);

    mock->setProperty(upowerPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"),
                      false);
    ASSERT_TRUE(waitFor(Kind::powerChanged, 2));
    EXPECT_TRUE(s.powerState().isOnACPower);
    EXPECT_EQ(count(Kind::powerChanged), 2);
}

TEST_F(SystemSensorsBusTest, WithoutUPowerTheKernelEntriesServeUntilItAppears) {
    auto& s = sensors();
    // No power-profiles daemon either: Power Saver reads off.
    EXPECT_FALSE(s.isLowPowerModeEnabled());
    // With no service on the bus the values come from the sysfs tree of the fixture, which says
    // battery power where the mock below says mains. That difference makes the switch visible.
    EXPECT_EQ(s.powerState(), (PowerState{false, 92, false})); // power-laptop fixture

    const auto mock = upower(false);
    ASSERT_TRUE(waitFor(Kind::powerChanged));
    // One event does not prove that all of the UPower values have arrived, so the full state is
    // waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return s.powerState() == PowerState{true, 92, true}; }));
}

TEST_F(SystemSensorsBusTest, PowerSaverProfileIsLowPowerMode) {
    test::MockService ppd(QStringLiteral("power_profiles_daemon"), test::Bus::System,
                          QStringLiteral("net.hadess.PowerProfiles"));
    ASSERT_TRUE(ppd.isRunning());
    auto& s = sensors();
    EXPECT_FALSE(s.isLowPowerModeEnabled());
    // The first reading comes later, and is a notice too.
    ASSERT_TRUE(waitFor(Kind::lowPowerModeChanged));
    EXPECT_FALSE(s.isLowPowerModeEnabled());
    events.clear();

    const QString path = QStringLiteral("/net/hadess/PowerProfiles");
    const QString iface = QStringLiteral("net.hadess.PowerProfiles");
    ppd.setProperty(path, iface, QStringLiteral("ActiveProfile"), QStringLiteral("power-saver"));
    ASSERT_TRUE(waitFor(Kind::lowPowerModeChanged));
    EXPECT_TRUE(s.isLowPowerModeEnabled());

    ppd.setProperty(path, iface, QStringLiteral("ActiveProfile"), QStringLiteral("balanced"));
    ASSERT_TRUE(waitFor(Kind::lowPowerModeChanged, 2));
    EXPECT_FALSE(s.isLowPowerModeEnabled());

    // The notice counts even when the profile stays what it was.
    ppd.setProperty(path, iface, QStringLiteral("ActiveProfile"), QStringLiteral("balanced"));
    ASSERT_TRUE(waitFor(Kind::lowPowerModeChanged, 3));
    EXPECT_FALSE(s.isLowPowerModeEnabled());
}

TEST_F(SystemSensorsBusTest, TheCurrentPowerProfilesNameComesFirst) {
    test::MockService older(QStringLiteral("power_profiles_daemon"), test::Bus::System,
                            QStringLiteral("net.hadess.PowerProfiles"));
    test::MockService newer(test::templatePath(QStringLiteral("power_profiles")), test::Bus::System,
                            QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
                            QJsonObject{{QStringLiteral("ActiveProfile"), QStringLiteral("power-saver")}});
    ASSERT_TRUE(older.isRunning() && newer.isRunning());
    auto& s = sensors();
    ASSERT_TRUE(waitFor(Kind::lowPowerModeChanged));
    EXPECT_TRUE(s.isLowPowerModeEnabled());
}

TEST_F(SystemSensorsBusTest, WakeAndTimeZoneChangesAreClockChanges) {
    test::MockService logind(QStringLiteral("logind"), test::Bus::System,
                             QStringLiteral("org.freedesktop.login1"));
    test::MockService timedated(QStringLiteral("timedated"), test::Bus::System,
                                QStringLiteral("org.freedesktop.timedate1"));
    ASSERT_TRUE(logind.isRunning() && timedated.isRunning());
    sensors();

    const QString loginPath = QStringLiteral("/org/freedesktop/login1");
    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    // logind sends this signal with true before sleep and with false after waking; only the second
    // may count.
    logind.emitSignal(loginPath, manager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {true});
    test::spin(300);
    EXPECT_EQ(count(Kind::clockChanged), 0); // going to sleep is not a wake
    logind.emitSignal(loginPath, manager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {false});
    ASSERT_TRUE(waitFor(Kind::clockChanged, 1));

    // A second source of the same event: the zone change is announced over the bus while the etc
    // folder is still empty.
    timedated.call(QStringLiteral("/org/freedesktop/timedate1"), QStringLiteral("org.freedesktop.timedate1"),
                   QStringLiteral("SetTimezone"), {QStringLiteral("Europe/Paris"), false});
    ASSERT_TRUE(waitFor(Kind::clockChanged, 2));

    // The zone link replaced by rename, as timedated and ln -sf do.
    const QString etc = temp.filePath(QStringLiteral("etc"));
    // The link is made under a temporary name so that the rename puts localtime in place in one
    // step. Its target does not have to exist on the machine, since a symbolic link can be made
    // without it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/Paris"),
                            etc + QStringLiteral("/.localtime.new")));
    ASSERT_EQ(::rename(QFile::encodeName(etc + QStringLiteral("/.localtime.new")).constData(),
                       QFile::encodeName(etc + QStringLiteral("/localtime")).constData()),
              0);
    ASSERT_TRUE(waitFor(Kind::clockChanged, 3));
    // Other files in the folder are not time-zone changes.
    QFile other(etc + QStringLiteral("/hostname"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    test::spin(300);
    // Still 3, so neither hostname nor the temporary link beside localtime was taken for a zone
    // change.
    EXPECT_EQ(count(Kind::clockChanged), 3);
}

TEST_F(SystemSensorsBusTest, AppUnitsOfTheUserManagerRefreshTheRunningApps) {
    test::MockService systemd(test::templatePath(QStringLiteral("systemd_user")), test::Bus::Session,
                              QStringLiteral("org.freedesktop.systemd1"));
    ASSERT_TRUE(systemd.isRunning());
    auto& s = sensors();
    EXPECT_TRUE(s.runningApps().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !s.isReadingApps(); })); // the first answer: nothing runs

    const QString unit = QStringLiteral("app-gnome-org.example.Foo-4242.scope");
    const QString path = QStringLiteral("/org/freedesktop/systemd1");
    addProcess(4242, unit);
    systemd.call(path, mockInterface, QStringLiteral("AddUnit"), {unit});
    ASSERT_TRUE(waitFor(Kind::runningAppsChanged));
    EXPECT_TRUE(s.runningApps().contains(QStringLiteral("org.example.Foo")));

    // Units that are not applications are no launch.
    systemd.call(path, mockInterface, QStringLiteral("AddUnit"), {QStringLiteral("dbus.socket")});
    test::spin(300);
    EXPECT_EQ(count(Kind::runningAppsChanged), 1);

    // The unit is reported gone while /proc still lists its process: the app is out all the same.
    systemd.call(path, mockInterface, QStringLiteral("RemoveUnit"), {unit});
    ASSERT_TRUE(waitFor(Kind::runningAppsChanged, 2));
    EXPECT_FALSE(s.runningApps().contains(QStringLiteral("org.example.Foo")));
}

// A launcher may move its child into the app's unit after the child was first read outside any: the
// unit's appearance has the process read again.
TEST_F(SystemSensorsBusTest, AProcessMovedIntoANewAppUnitCountsAsItsApp) {
    test::MockService systemd(test::templatePath(QStringLiteral("systemd_user")), test::Bus::Session,
                              QStringLiteral("org.freedesktop.systemd1"));
    ASSERT_TRUE(systemd.isRunning());
    const QString unit = QStringLiteral("app-gnome-org.example.Moved-4343.scope");
    addProcess(4343, QStringLiteral("../../session-2.scope")); // the session's, for now
    {
        // Started five seconds ago: past the first second, in which a process is read again anyway.
        timespec now{};
        ::clock_gettime(CLOCK_BOOTTIME, &now);
        const qint64 start = (qint64(now.tv_sec) - 5) * ::sysconf(_SC_CLK_TCK);
        QFile stat(temp.filePath(QStringLiteral("proc/4343/stat")));
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly));
        stat.write("4343 (moved) S 1 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " + QByteArray::number(start) +
                   " 1000 10\n");
    }
    auto& s = sensors();
    EXPECT_TRUE(s.runningApps().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !s.isReadingApps(); }));
    EXPECT_TRUE(s.runningApps().isEmpty());

    addProcess(4343, unit);
    systemd.call(QStringLiteral("/org/freedesktop/systemd1"), mockInterface, QStringLiteral("AddUnit"),
                 {unit});
    ASSERT_TRUE(waitFor(Kind::runningAppsChanged));
    EXPECT_TRUE(s.runningApps().contains(QStringLiteral("org.example.Moved")));
}

TEST_F(SystemSensorsBusTest, WithoutAUserManagerTheAppSliceFoldersAreWatched) {
    auto& s = sensors();
    const QString unit = QStringLiteral("app-gnome-org.example.Bar-77.scope");
    // The same order as with the bus: first the process, then the folder whose appearance sets off
    // the reading.
    addProcess(77, unit);
    ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("app.slice"))).mkdir(unit));
    ASSERT_TRUE(waitFor(Kind::runningAppsChanged));
    EXPECT_TRUE(s.runningApps().contains(QStringLiteral("org.example.Bar")));

    // The entry of process 77 stays in the proc folder, so the app has to disappear because its
    // unit folder did.
    ASSERT_TRUE(QDir(temp.filePath(QStringLiteral("app.slice"))).rmdir(unit));
    ASSERT_TRUE(waitFor(Kind::runningAppsChanged, 2));
    EXPECT_FALSE(s.runningApps().contains(QStringLiteral("org.example.Bar")));
}

// The launch reads neither /proc nor the installed entries: an entry installed after the start, before
// anything asked, still names the process whose program it starts. The answer comes from a worker.
TEST_F(SystemSensorsBusTest, TheInstalledEntriesAreReadWhenTheRunningAppsAreFirstAskedFor) {
    const QString apps = temp.filePath(QStringLiteral("applications"));
    ASSERT_TRUE(QDir().mkpath(apps));
    // Not an interpreter: those name no app by themselves.
    const QString program = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
    const QString dir = temp.filePath(QStringLiteral("proc/99"));
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QFile::link(program, dir + QStringLiteral("/exe")));
    auto& s = sensors(QStringLiteral("power-laptop"), {apps});

    QFile entry(apps + QStringLiteral("/org.example.Late.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Late\nExec=" + program.toUtf8() + " --late\n");
    entry.close();
    EXPECT_TRUE(test::waitUntil(
        [&] { return s.runningApps() == QSet<QString>{QStringLiteral("org.example.Late")}; }));
}

TEST_F(SystemSensorsBusTest, AllInitialValuesAndASecondStartDoNothing) {
    QLoggingCategory::setFilterRules(QStringLiteral("sensors.debug=true"));
    test::LogCapture log;
    addProcess(11, QStringLiteral("app-org.example.Early-11.scope"));
    auto& s = sensors(QStringLiteral("drm-external"));
    EXPECT_TRUE(s.hasExternalDisplay());
    EXPECT_EQ(s.frontmostApp(), std::nullopt); // no display
    EXPECT_EQ(s.powerState(), (PowerState{true, std::nullopt, false}));
    EXPECT_TRUE(events.empty());
    // The running apps are read on a worker when first asked for: their answer arrives as one change.
    EXPECT_TRUE(
        test::waitUntil([&] { return s.runningApps().contains(QStringLiteral("org.example.Early")); }));
    s.start();
    EXPECT_EQ(events, std::vector<SensorEvent>{SensorEvent::runningAppsChanged()});
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("Sensors started")), 1);
    QLoggingCategory::setFilterRules(QString());
}

// An app started outside any app unit (here: by the test itself, with no user manager on the bus) sends
// no notice; the rescan finds it and its exit while an app rule is enabled, and stops without one.
TEST_F(SystemSensorsBusTest, AnAppOutsideAppUnitsHoldsItsRuleWhileItRuns) {
    // The app: a copy of sleep that a desktop entry names.
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("apps")));
    const QString program = temp.filePath(QStringLiteral("fixture-app"));
    // A copy under its own path, since the real /proc is searched: any other sleep running on the
    // machine would match an entry that named /bin/sleep.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QFile entry(temp.filePath(QStringLiteral("apps/org.example.Fixture.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Fixture\nExec=" + program.toUtf8() + " %F\n");
    entry.close();

    // Built by hand because sensors() points procRoot at the temporary folder, while this test
    // needs a real process to appear in and vanish from /proc.
    SystemSensors::Environment env;
    env.procRoot = QStringLiteral("/proc");
    env.sysRoot = fixtures + QStringLiteral("/power-laptop");
    env.etcDir = temp.filePath(QStringLiteral("etc"));
    env.appSliceDir = temp.filePath(QStringLiteral("app.slice"));
    env.applicationDirs = {temp.filePath(QStringLiteral("apps"))};
    env.uid = ::getuid();
    env.useX11 = false;
    env.useDeviceEvents = false;
    SystemSensors real(env);
    // Declared after the sensors it refers to, so it is destroyed before them.
    RulesEngine engine(real);
    // The engine is evaluated only from here when the apps change, so the rule can follow the
    // process only if the rescan sends events.
    QObject::connect(&real, &Sensors::sensorEvent, [&](const SensorEvent& e) {
        if (e.kind == Kind::runningAppsChanged) engine.evaluate();
    });
    real.start();
    EXPECT_FALSE(real.isRescanningApps()) << "no app rule: no periodic timer";

    Rule rule(Rule::Kind::appsRunning);
    rule.apps = {AppRef{QStringLiteral("org.example.Fixture"), QStringLiteral("Fixture")}};
    // Handing over an enabled app rule is what turns the rescan on; the check before it shows that
    // it was off.
    engine.update({rule});
    EXPECT_TRUE(real.isRescanningApps());
    EXPECT_EQ(engine.status(rule), RuleStatus::waiting);

    QProcess app;
    // 300 seconds is meant to outlast the waits, so the process ends when the test kills it and
    // not by itself.
    app.start(program, {QStringLiteral("300")});
    ASSERT_TRUE(app.waitForStarted());
    // Three rescan intervals, turned from seconds into milliseconds, leave room for a change that
    // just misses one scan.
    const int within = int(SystemSensors::appRescanInterval * 1000) * 3;
    EXPECT_TRUE(test::waitUntil([&] { return engine.status(rule) == RuleStatus::active; }, within));
    EXPECT_TRUE(real.runningApps().contains(QStringLiteral("org.example.Fixture")));

    app.kill();
    // Also collects the exit status of the child. Until then a killed process stays listed in
    // /proc as a zombie.
    ASSERT_TRUE(app.waitForFinished());
    EXPECT_TRUE(test::waitUntil([&] { return engine.status(rule) == RuleStatus::waiting; }, within));

    // The rule stays in the list but is disabled, which is enough to stop the rescan.
    rule.isEnabled = false;
    engine.update({rule});
    EXPECT_FALSE(real.isRescanningApps());
}

// The entries are followed while the sensors run: an app installed after the first scan (its entry
// written into a folder that did not exist yet, as a first user entry makes ~/.local/share/applications)
// holds its rule once started, without a restart.
TEST_F(SystemSensorsBusTest, AnAppInstalledWhileRunningHoldsItsRule) {
    const QString apps = temp.filePath(QStringLiteral("share/applications"));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("share")));
    SystemSensors::Environment env;
    env.procRoot = QStringLiteral("/proc");
    env.sysRoot = fixtures + QStringLiteral("/power-laptop");
    env.etcDir = temp.filePath(QStringLiteral("etc"));
    env.appSliceDir = temp.filePath(QStringLiteral("app.slice"));
    env.applicationDirs = {apps};
    env.uid = ::getuid();
    env.useX11 = false;
    env.useDeviceEvents = false;
    SystemSensors real(env);
    RulesEngine engine(real);
    QObject::connect(&real, &Sensors::sensorEvent, [&](const SensorEvent& e) {
        if (e.kind == Kind::runningAppsChanged) engine.evaluate();
    });
    real.start();
    Rule rule(Rule::Kind::appsRunning);
    rule.apps = {AppRef{QStringLiteral("org.example.Installed"), QStringLiteral("Installed Later")}};
    engine.update({rule});
    ASSERT_TRUE(test::waitUntil([&] { return !real.isReadingApps(); })); // the first scan knows no such app

    const QString program = temp.filePath(QStringLiteral("installed-app"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + QStringLiteral("/org.example.Installed.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Installed Later\nExec=" + program.toUtf8() +
                " %U\n");
    entry.close();
    QProcess app;
    app.start(program, {QStringLiteral("300")});
    ASSERT_TRUE(app.waitForStarted());
    const int within = int(SystemSensors::appRescanInterval * 1000) * 3;
    EXPECT_TRUE(test::waitUntil([&] { return engine.status(rule) == RuleStatus::active; }, within));
    app.kill();
    app.waitForFinished();
}

namespace {
// A writable copy of a fixture tree, for a test that changes what the kernel reports.
bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copyTree(info.filePath(), target) : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}

void overwrite(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Plays a kernel event of the subsystem through the owner's monitor, as its netlink socket would.
bool playDeviceEvent(QObject& owner, const QString& subsystem) {
    auto* monitor = owner.findChild<UdevMonitor*>(subsystem);
    if (!monitor) return false;
    emit monitor->deviceChanged();
    return true;
}
} // namespace

// Plugging in a monitor: the drm event makes the sensors test the connectors again.
TEST_F(SystemSensorsBusTest, ADisplayEventTestsTheScreensAgain) {
    const QString sys = temp.filePath(QStringLiteral("sys"));
    ASSERT_TRUE(copyTree(fixtures + QStringLiteral("/drm-builtin"), sys));
    SystemSensors::Environment env;
    env.procRoot = temp.filePath(QStringLiteral("proc"));
    env.sysRoot = sys;
    env.etcDir = temp.filePath(QStringLiteral("etc"));
    env.appSliceDir = temp.filePath(QStringLiteral("app.slice"));
    env.uid = ::getuid();
    env.useX11 = false;
    object = std::make_unique<SystemSensors>(env);
    QObject::connect(object.get(), &Sensors::sensorEvent,
                     [this](const SensorEvent& e) { events.push_back(e); });
    object->start();
    EXPECT_FALSE(object->hasExternalDisplay());

    overwrite(sys + QStringLiteral("/class/drm/card0-HDMI-A-1/status"), "connected\n");
    ASSERT_TRUE(playDeviceEvent(*object, QStringLiteral("drm")));
    ASSERT_TRUE(waitFor(Kind::displaysChanged));
    EXPECT_TRUE(object->hasExternalDisplay());

    overwrite(sys + QStringLiteral("/class/drm/card0-HDMI-A-1/status"), "disconnected\n");
    ASSERT_TRUE(playDeviceEvent(*object, QStringLiteral("drm")));
    ASSERT_TRUE(waitFor(Kind::displaysChanged, 2));
    EXPECT_FALSE(object->hasExternalDisplay());
}

// Without UPower the kernel's power_supply events tell of the charger: unplugging it is seen.
TEST_F(SystemSensorsBusTest, WithoutUPowerAPowerSupplyEventReadsTheKernelAgain) {
    const QString sys = temp.filePath(QStringLiteral("sys"));
    ASSERT_TRUE(copyTree(fixtures + QStringLiteral("/power-laptop"), sys));
    overwrite(sys + QStringLiteral("/class/power_supply/AC/online"), "1\n");
    PowerSourceMonitor monitor(QDBusConnection::systemBus(), sys, true);
    int changes = 0;
    QObject::connect(&monitor, &PowerSourceMonitor::changed, [&] { ++changes; });
    monitor.start();
    ASSERT_TRUE(monitor.isStarted());
    EXPECT_EQ(monitor.state(), (PowerState{true, 92, false}));

    overwrite(sys + QStringLiteral("/class/power_supply/AC/online"), "0\n");
    ASSERT_TRUE(playDeviceEvent(monitor, QStringLiteral("power_supply")));
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(monitor.state(), (PowerState{false, 92, false}));
}

// Setting the wall clock is told as a clock change (schedule rules are decided again). The kernel
// reports a set through the watcher's timerfd, which only a clock set with CAP_SYS_TIME cancels (and
// would disturb every program on the machine), so the test plays the watcher's notice.
TEST_F(SystemSensorsBusTest, AWallClockSetIsAClockChange) {
    auto& s = sensors();
    auto* watcher = s.findChild<ClockSetWatcher*>();
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(watcher->armedAt().has_value()) << "the watcher is armed";
    emit watcher->clockSet();
    ASSERT_TRUE(waitFor(Kind::clockChanged));
    EXPECT_EQ(count(Kind::clockChanged), 1);
}
