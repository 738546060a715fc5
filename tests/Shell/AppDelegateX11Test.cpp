// SPDX-License-Identifier: MIT
// The real vellmora program against private buses with a panel watcher, logind, UPower, a notification
// server and gnome-session standing in for the desktop.
#include "Engine/Rule.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using test::Bus;
using test::MockService;

namespace {

// Starts the built vellmora as a child process and checks it from outside: through its log on
// standard error, its D-Bus objects, the windows xdotool finds, and the locks held at the mock
// logind and gnome-session. One set of mocks serves the whole suite, so a lock or a running
// vellmora that a test leaves behind reaches the next one. A typical test launches an App, waits
// for its "Launched" line, acts through vellmoractl, a D-Bus call, a key press or a signal, and
// then polls, because the effect appears in another process.
const QString appName = QStringLiteral("org.vellmora.Vellmora");
const QString appPath = QStringLiteral("/org/vellmora/Vellmora");
// VELLMORA_BINARY_DIR has to be defined as a quoted string, since the path is built by joining
// adjacent literals.
const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
const QString ctlProgram = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmoractl");

// A logind inhibitor cut down to the three texts the tests compare, for example "sleep",
// "Vellmora", "Vellmora: Manual".
struct Lock {
    QString what, who, why;
    bool operator==(const Lock&) const = default;
};

// Lets gtest print a Lock as what|who|why. The assertions here go through locksAre and see only a
// bool, so the attribute avoids an unused-function warning.
[[maybe_unused]] std::ostream& operator<<(std::ostream& os, const Lock& l) {
    return os << qPrintable(l.what) << "|" << qPrintable(l.who) << "|" << qPrintable(l.why);
}

// Builds on the test's own environment, so the child inherits the display, the private folders and
// the bus addresses; the entries in extra are laid over that.
QProcessEnvironment appEnvironment(const QProcessEnvironment& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The "Launched" line that the tests wait for is logged at info level in the app category, so
    // that level has to be on.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("app.info=true;ui.debug=true"));
    // Inserting replaces an existing value, so the caller's entry wins over an inherited one and
    // over the logging rules above.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    return env;
}

// One running vellmora.
class App : public test::RunningProgram {
  public:
    // An empty extra means the inherited environment, not an empty one. Another path is given to
    // run a copy of the program from a different folder.
    explicit App(const QProcessEnvironment& extra = {}, const QString& path = program)
        : RunningProgram(path, appEnvironment(extra)) {}
};

using test::ProgramRun;

// Returns once the program has ended, with its exit code and output. It suits short commands and a
// second launch that is expected to leave; a vellmora that should stay up is started as an App.
ProgramRun run(const QString& path, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return test::runProgram(path, args, env);
}

// Talks to the suite's session bus through the inherited environment. A test with a bus of its own
// calls run() with ctlProgram and that address instead.
ProgramRun vellmoractl(const QStringList& args) {
    return run(ctlProgram, args);
}

// The first visible window of that title, or empty.
QString visibleWindow(const QString& title) {
    // xdotool prints one window id per line and treats the title as a pattern, so a longer title
    // containing it matches too. With no match the output is empty, and so is the result.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
        .out.trimmed()
        .section(u'\n', 0, 0);
}

// Raises the window and types the keys into it, as the user would.
void press(const QString& window, const QString& keys) {
    // The key command names no window and so types into the focused one; --sync waits for the
    // activation first, or the keys could land elsewhere. The result is dropped, so callers have
    // to check for the effect.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                                    QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

QDBusMessage callApp(const QString& path, const QString& interface, const QString& method,
                     const QList<QVariant>& args = {}) {
    // Addressed to the well-known name, so the call reaches whichever process owns it at that
    // moment. A refusal comes back as an error message rather than an exception; callers look at
    // type() or errorName().
    auto msg = QDBusMessage::createMethodCall(appName, path, interface, method);
    msg.setArguments(args);
    return QDBusConnection::sessionBus().call(msg, QDBus::Block, 10000);
}

// Gives the owner's unique connection name, such as ":1.42". A name nobody owns makes the reply
// invalid and yields an empty string, which the tests read as "no vellmora is running".
QString nameOwner(const QString& name) {
    auto* bus = QDBusConnection::sessionBus().interface();
    const auto reply = bus->serviceOwner(name);
    return reply.isValid() ? reply.value() : QString();
}

// Key in defaults.json: writeSettings sets it to true unless told otherwise, and the walkthrough
// test reads it back from the file.
const QString onboardingKey = QStringLiteral("vellmora_hasCompletedOnboarding");

// gtest makes a new fixture object for each test, so the mocks are static: they live from
// SetUpTestSuite to TearDownTestSuite and keep their state between tests.
class AppDelegateX11Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A bare name such as "logind" picks a template that python-dbusmock ships, while
        // templatePath points to one of the project's own. logind and UPower sit on the system
        // bus, the other three on the session bus.
        logind =
            new MockService(QStringLiteral("logind"), Bus::System, QStringLiteral("org.freedesktop.login1"));
        // The machine starts on mains power, which the power adapter rule in the termination test
        // relies on.
        upower =
            new MockService(QStringLiteral("upower"), Bus::System, QStringLiteral("org.freedesktop.UPower"),
                            QJsonObject{{QStringLiteral("OnBattery"), false}});
        // On AC: a battery of 40 units holding 37, charging.
        upower->call(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Mock"),
                     QStringLiteral("SetupDisplayDevice"),
                     {2u, 1u, 92.5, 37.0, 40.0, 10.0, qlonglong(0), qlonglong(3600), true, QString(), 1u});
        notifications = new MockService(QStringLiteral("notification_daemon"), Bus::Session,
                                        QStringLiteral("org.freedesktop.Notifications"));
        watcher = new MockService(test::templatePath(QStringLiteral("status_notifier_watcher")), Bus::Session,
                                  QStringLiteral("org.kde.StatusNotifierWatcher"));
        session = new MockService(test::templatePath(QStringLiteral("gnome_session")), Bus::Session,
                                  QStringLiteral("org.gnome.SessionManager"));
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse of the order they were made.
        for (MockService* m : {session, watcher, notifications, upower, logind})
            delete m;
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so a broken harness is
        // reported here and not as a puzzling failure further on.
        ASSERT_TRUE(test::servicesRunning());
        for (MockService* m : {logind, upower, notifications, watcher, session})
            ASSERT_TRUE(m->isRunning());
        // Removes the whole folder, so nothing an earlier vellmora saved carries over.
        QDir(settingsDir()).removeRecursively();
        // The walkthrough has been seen, so no window of ours stands in the way; the test of the
        // walkthrough itself starts without settings.
        writeSettings({});
        // A leftover instance would own the name, and the App under test would then act as a
        // second launch and leave.
        ASSERT_TRUE(nameOwner(appName).isEmpty()) << "a vellmora from an earlier test still runs";
    }

    static QString settingsDir() {
        // XDG_CONFIG_HOME has to point to a private folder, because SetUp deletes the folder named
        // here.
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
    }

    // Taken by value because the onboarding key may be added; a value the caller gives for it is
    // kept. The ASSERTs return only from this helper, so the calling test goes on after a failure.
    static void writeSettings(QJsonObject values) {
        if (!values.contains(onboardingKey)) values.insert(onboardingKey, true);
        ASSERT_TRUE(QDir().mkpath(settingsDir()));
        QFile file(settingsDir() + QStringLiteral("/defaults.json"));
        // WriteOnly truncates, so the values replace the old file rather than merge with it. The
        // file is flushed and closed on return, before a test starts its App.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(values).toJson());
    }

    // Keeps the order in which the mock lists the inhibitors. locksAre compares in that order,
    // which does not matter while the tests expect one lock at most.
    static std::vector<Lock> logindLocks() {
        std::vector<Lock> out;
        for (const auto& i : test::logindInhibitors(*logind))
            out.push_back({i.what, i.who, i.why});
        return out;
    }

    // Polls for up to 5 s and returns at the first match. It shows that the state was reached, not
    // that it lasts, so locksAre({}) can succeed at once if nothing was held to begin with.
    static bool locksAre(const std::vector<Lock>& expected) {
        return test::waitUntil([&] { return logindLocks() == expected; }, 5000);
    }

    // Our gnome-session template keeps a lock until it is given back: it does not watch its callers.
    static int sessionLocks() {
        const auto held = test::sessionInhibitors(*session, QStringLiteral("/org/gnome/SessionManager"),
                                                  QStringLiteral("org.gnome.SessionManager"));
        // -1 means the list could not be read. It satisfies neither "== 0" nor "> 0", so a failed
        // call cannot pass for an empty list or a held lock.
        return held ? int(held->size()) : -1;
    }

    static QStringList registeredItems() {
        const auto reply =
            watcher->call(QStringLiteral("/StatusNotifierWatcher"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                          {QStringLiteral("org.kde.StatusNotifierWatcher"),
                           QStringLiteral("RegisteredStatusNotifierItems")});
        // Properties.Get wraps its answer in a variant, hence the two steps of unpacking. A
        // missing reply ends as an empty list. Entries are the owner's unique name followed by the
        // path, such as ":1.42/StatusNotifierItem".
        return reply.value(0).value<QDBusVariant>().variant().toStringList();
    }

    // Needed before most steps, since the program takes its bus name before it has built the rest.
    // A timeout records a failure with the log so far, but the ASSERT returns only from this
    // helper.
    static void waitForLaunch(App& app) {
        ASSERT_TRUE(app.waitForLog(QStringLiteral("Launched "))) << app.stderrText().toStdString();
    }

    static inline MockService* logind = nullptr;
    static inline MockService* upower = nullptr;
    static inline MockService* notifications = nullptr;
    static inline MockService* watcher = nullptr;
    static inline MockService* session = nullptr;
};

const QString sniInterface = QStringLiteral("org.kde.StatusNotifierItem");
// Serves both as the object path for calls to the item and as the tail of its entry in the
// watcher's list.
const QString sniPath = QStringLiteral("/StatusNotifierItem");

} // namespace

TEST_F(AppDelegateX11Test, LaunchRegistersTheStatusItemAndLogsHowLongItTook) {
    App app;
    waitForLaunch(app);
    // Multiline mode lets ^ and $ match around a single line of the whole log. The optional minus
    // sign lets a negative time match too, so it fails at the check for >= 0 with a clear message.
    static const QRegularExpression line(
        QStringLiteral("^vellmora\\[app\\] info: Launched (-?\\d+) ms after start$"),
        QRegularExpression::MultilineOption);
    const auto match = line.match(app.stderrText());
    ASSERT_TRUE(match.hasMatch()) << app.stderrText().toStdString();
    EXPECT_GE(match.captured(1).toLongLong(), 0) << "the process start time could be read";
    EXPECT_EQ(app.stderrText().count(QStringLiteral("Launched ")), 1);

    const QString item = nameOwner(appName) + sniPath;
    // Polled, because the entry may reach the watcher after the line is logged.
    EXPECT_TRUE(test::waitUntil([&] { return registeredItems().contains(item); }))
        << registeredItems().join(u' ').toStdString();
}

// A host that prefers the icon name (LXQt) draws nothing for a name it cannot find, so the item names
// an icon only where its file is: in the build's icon tree, and not for a program copied out of it.
TEST_F(AppDelegateX11Test, TheItemNamesOnlyAnIconThePanelCanFind) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString copy = elsewhere.filePath(QStringLiteral("vellmora"));
    // QFile::copy carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(program, copy));
    for (const QString& path : {program, copy}) {
        SCOPED_TRACE(path.toStdString());
        App app({}, path);
        waitForLaunch(app);
        // An error reply holds no QDBusVariant, so a property that cannot be read comes out as an
        // empty string, just like an empty one.
        auto property = [](const char* name) {
            const QDBusMessage reply =
                callApp(sniPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                        {sniInterface, QString::fromLatin1(name)});
            return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
        };
        const QString name = property("IconName");
        const QString themePath = property("IconThemePath");
        // Only the build's own program has to name an icon. The copy may name none, or one that an
        // installed theme provides.
        if (path == program) {
            EXPECT_FALSE(name.isEmpty()) << "the build draws the icon tree";
        }
        // Where the panel looks: the item's theme path, then the installed hicolor themes (a package
        // installed on this machine counts).
        QStringList roots{themePath};
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            roots << dir + QStringLiteral("/icons");
        // An empty theme path is skipped; otherwise the search would start at /hicolor in the root
        // of the file system.
        const bool found = std::any_of(roots.begin(), roots.end(), [&](const QString& root) {
            return !root.isEmpty() && QFile::exists(root + QStringLiteral("/hicolor/symbolic/apps/") + name +
                                                    QStringLiteral(".svg"));
        });
        // With no name there is nothing for a panel to look up, which is a valid answer for the
        // copy.
        if (!name.isEmpty()) {
            EXPECT_TRUE(found) << name.toStdString() << " is in none of " << roots.join(u' ').toStdString();
        }
    }
}

TEST_F(AppDelegateX11Test, ActivatingTheItemTogglesTheManualLock) {
    App app;
    waitForLaunch(app);
    // Activate is a toggle, so its result can only be read from a known start: nothing held.
    ASSERT_TRUE(locksAre({}));

    // The two numbers are the screen position that the StatusNotifierItem protocol passes along.
    // Checking the reply type tells an answered call from an error.
    ASSERT_EQ(callApp(sniPath, sniInterface, QStringLiteral("Activate"), {0, 0}).type(),
              QDBusMessage::ReplyMessage);
    // Without a mode the lock covers both idle and sleep; the system mode in the next test holds
    // "sleep" alone.
    EXPECT_TRUE(locksAre({{"idle:sleep", "Vellmora", "Vellmora: Manual"}}));

    ASSERT_EQ(callApp(sniPath, sniInterface, QStringLiteral("Activate"), {0, 0}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(locksAre({}));
    // The lock at gnome-session is separate from the one at logind and is given back by its own
    // call, so it is polled on its own.
    EXPECT_TRUE(test::waitUntil([] { return sessionLocks() == 0; }));
}

TEST_F(AppDelegateX11Test, AutomationActionsReachTheModel) {
    App app;
    waitForLaunch(app);

    // Covers both options in one call: 90 minutes has to be printed as 60 + 30, "1 hour, 30
    // minutes", and the system mode has to leave "idle" out of the lock.
    ProgramRun r = vellmoractl({"start", "--minutes", "90", "--mode", "system"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Keeping your computer awake for 1 hour, 30 minutes.\n"));
    EXPECT_TRUE(locksAre({{"sleep", "Vellmora", "Vellmora: Manual"}}));

    // The state is in the printed word, and the exit code is 0 as long as the question was
    // answered.
    r = vellmoractl({"status"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("true\n"));

    r = vellmoractl({"stop"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(locksAre({}));
    EXPECT_EQ(vellmoractl({"status"}).out, QStringLiteral("false\n"));
}

TEST_F(AppDelegateX11Test, RefusedStartArgumentsStartNothing) {
    App app;
    waitForLaunch(app);
    const QString iface = QStringLiteral("org.vellmora.Vellmora.KeepAwake");
    // Each case spoils one argument and keeps the other valid, so the refusal can only come from
    // the spoiled one: 30.0 minutes goes with the unknown mode, and NaN and infinity go with real
    // modes.
    const QList<std::pair<const char*, QList<QVariant>>> cases{
        {"unknown mode", {30.0, QStringLiteral("both")}},
        {"not a number", {std::nan(""), QStringLiteral("display")}},
        {"infinite", {HUGE_VAL, QStringLiteral("system")}},
    };
    for (const auto& [name, args] : cases) {
        SCOPED_TRACE(name);
        const QDBusMessage reply = callApp(appPath, iface, QStringLiteral("Start"), args);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
    // A missing answer would be an invalid QVariant, which does not equal false, so a failed call
    // does not pass.
    EXPECT_EQ(callApp(appPath, iface, QStringLiteral("IsKeepingAwake")).arguments().value(0),
              QVariant(false));
    EXPECT_TRUE(locksAre({}));
    // The log also reveals a session that started and ended again before the locks were read.
    EXPECT_FALSE(app.stderrText().contains(QStringLiteral("session started")));
}

TEST_F(AppDelegateX11Test, ASecondLaunchReopensTheFirstAndLeaves) {
    // The shared watcher may still list items from earlier tests, so the final check compares with
    // this snapshot instead of an empty list.
    const QStringList before = registeredItems();
    App first;
    waitForLaunch(first);
    const QString firstItem = nameOwner(appName) + sniPath;
    ASSERT_TRUE(test::waitUntil([&] { return registeredItems().contains(firstItem); }));
    // Makes sure that the popover line awaited below is caused by the second launch.
    ASSERT_FALSE(first.stderrText().contains(QStringLiteral("Popover shown")));

    const ProgramRun second = run(program, {});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains(QStringLiteral("Launched "))) << "the second instance built nothing";
    EXPECT_TRUE(first.waitForLog(QStringLiteral("Popover shown, window on screen: 1")))
        << first.stderrText().toStdString();
    EXPECT_TRUE(first.isRunning());
    // The whole list is compared: the earlier entries plus the first item, so an extra item from
    // the second launch would show up.
    EXPECT_EQ(registeredItems(), before + QStringList{firstItem});
}

TEST_F(AppDelegateX11Test, QuittingWhileGnomeSessionHangsLeavesAndALaunchMeanwhileTakesOver) {
    auto first = std::make_unique<App>();
    waitForLaunch(*first);
    ASSERT_EQ(vellmoractl({"start"}).exitCode, 0);
    // There has to be a lock to give back, or the hang would have nothing to delay.
    ASSERT_GT(sessionLocks(), 0);
    // gnome-session hangs with our cookie, and a mode switch's new request to it on the way.
    struct Thaw {
        MockService* mock;
        // Thaws the shared mock even when an ASSERT leaves the test early; later tests would
        // otherwise face a gnome-session that never answers. On the normal path this is a second
        // thaw.
        ~Thaw() { mock->thaw(); }
    } thaw{session};
    session->freeze();
    // Exit code 0 while gnome-session is silent shows that the command does not wait for its
    // answer.
    ASSERT_EQ(vellmoractl({"start", "--mode", "system"}).exitCode, 0);

    ::kill(static_cast<pid_t>(first->pid()), SIGTERM);
    App second; // launched while the first quits
    // It used to wait for gnome-session's answers, 10 s, while the launch gave up after 5 s.
    EXPECT_TRUE(test::waitUntil([&] { return !first->isRunning(); }, 5000))
        << first->stderrText().toStdString();
    EXPECT_TRUE(first->exitedCleanly()) << first->stderrText().toStdString();
    // The second can launch only after the first has let go of the bus name, so this comes after
    // the first one's end.
    waitForLaunch(second);
    EXPECT_TRUE(second.isRunning());
    // Asks the bus itself which process holds the name, since two vellmoras took part.
    const auto owner = QDBusConnection::sessionBus().interface()->servicePid(appName);
    EXPECT_EQ(qint64(owner.value()), second.pid());

    // Once gnome-session runs again the display lock is given back. Only the answer to the request on
    // its way came too late for the first, and gnome-session keeps it: this template, unlike
    // gnome-session, does not watch its callers, so it is cleared here.
    session->thaw();
    const auto held = [] {
        return test::sessionInhibitors(*session, QStringLiteral("/org/gnome/SessionManager"),
                                       QStringLiteral("org.gnome.SessionManager"))
            .value_or(std::vector<test::SessionInhibitor>{});
    };
    EXPECT_TRUE(test::waitUntil([&] {
        const auto now = held();
        // Flags of 12 mark the display lock from the first start, which must be gone. The one
        // entry allowed to remain is the system-mode request that was on its way during the
        // freeze.
        return now.size() <= 1 &&
               std::none_of(now.begin(), now.end(), [](const auto& i) { return i.flags == 12; });
    }));
    // Uninhibit takes the cookie of each leftover entry. Without this, later tests that expect
    // sessionLocks() to be 0 would fail.
    for (const auto& left : held())
        session->call(QStringLiteral("/org/gnome/SessionManager"), QStringLiteral("org.gnome.SessionManager"),
                      QStringLiteral("Uninhibit"), {left.cookie});
    ASSERT_TRUE(second.signalAndWait(SIGTERM));
    EXPECT_TRUE(second.exitedCleanly()) << second.stderrText().toStdString();
}

TEST_F(AppDelegateX11Test, InsideATestHostNothingIsBuilt) {
    QProcessEnvironment host;
    // VELLMORA_TEST_HOST=1 tells the program a test hosts it: it publishes its bus name and builds nothing.
    host.insert(QStringLiteral("VELLMORA_TEST_HOST"), QStringLiteral("1"));
    App app(host);
    // The automation name comes first; the launch would follow on the next turn of the event loop.
    ASSERT_TRUE(test::waitUntil([] { return !nameOwner(appName).isEmpty(); }));
    // Read while the program runs: once it quits, the name has no owner and the entry could not be
    // worked out.
    const QString item = nameOwner(appName) + sniPath;
    // Something that must not happen cannot be polled for, so the test gives a launch 1.5 s to
    // show itself.
    test::spin(1500);
    EXPECT_TRUE(app.isRunning());
    EXPECT_FALSE(app.stderrText().contains(QStringLiteral("Launched "))) << app.stderrText().toStdString();
    EXPECT_FALSE(registeredItems().contains(item));
    ASSERT_TRUE(app.signalAndWait(SIGTERM));
    EXPECT_TRUE(app.exitedCleanly());
    // No engine was built, so the quit touched none.
    EXPECT_FALSE(app.stderrText().contains(QStringLiteral("vellmora[power]")))
        << app.stderrText().toStdString();
    EXPECT_FALSE(app.stderrText().contains(QStringLiteral("vellmora[sensors]")))
        << app.stderrText().toStdString();
}

TEST_F(AppDelegateX11Test, TerminationStopsEverySessionAndExitsCleanly) {
    Rule adapter(Rule::Kind::powerAdapter);
    Rule allWeek(Rule::Kind::schedule);
    // All seven days, with start and end both at 0:00, which makes the window span the full day.
    // The rule therefore holds whenever the test runs.
    allWeek.schedule = ScheduleWindow{{1, 2, 3, 4, 5, 6, 7}, {0, 0}, {0, 0}};
    // The setting is stored as an object with the encoded list as base64 text. writeSettings adds
    // the onboarding key, so the walkthrough stays closed.
    writeSettings({{QStringLiteral("vellmora_rules"),
                    QJsonObject{{QStringLiteral("base64"),
                                 QString::fromLatin1(Rule::encodeList({adapter, allWeek}).toBase64())}}}});

    App app;
    waitForLaunch(app);
    // UPower reports the adapter and the window covers every minute of the week, so both rules hold;
    // whichever opened first leads.
    ASSERT_TRUE(test::waitUntil([] {
        const auto locks = logindLocks();
        // Two rules hold but share one lock, so the size must be 1 while the reason may be either
        // rule's.
        return locks.size() == 1 && (locks[0].why == QLatin1String("Vellmora: On power adapter") ||
                                     locks[0].why == QLatin1String("Vellmora: Scheduled hours"));
    })) << app.stderrText().toStdString();
    // Adds a timed session on top of the two rules, so the quit has three reasons to stay awake to
    // end.
    const ProgramRun timed = vellmoractl({"start", "--minutes", "30"});
    ASSERT_EQ(timed.exitCode, 0) << timed.err.toStdString();
    ASSERT_EQ(vellmoractl({"status"}).out, QStringLiteral("true\n"));
    ASSERT_GT(sessionLocks(), 0);

    ASSERT_TRUE(app.signalAndWait(SIGTERM));
    EXPECT_TRUE(app.exitedCleanly()) << app.stderrText().toStdString();
    EXPECT_TRUE(locksAre({}));
    // Given back by the stop at quit, not by the process going away.
    EXPECT_EQ(sessionLocks(), 0) << app.stderrText().toStdString();
    // All three reasons rest on a single assertion, so ending them logs one release, not three.
    EXPECT_EQ(app.stderrText().count(QStringLiteral("Assertion released")), 1)
        << app.stderrText().toStdString();
}

TEST_F(AppDelegateX11Test, InterruptAndHangUpQuitThroughTheSameStop) {
    // SIGHUP: the terminal it was started from closes.
    for (const int signal : {SIGINT, SIGHUP}) {
        // Names the signal in a failure message, because both turns of the loop run the same
        // lines.
        SCOPED_TRACE(strsignal(signal));
        App app;
        waitForLaunch(app);
        ASSERT_EQ(vellmoractl({"start"}).exitCode, 0);
        ASSERT_GT(sessionLocks(), 0);
        ASSERT_TRUE(app.signalAndWait(signal));
        EXPECT_TRUE(app.exitedCleanly()) << app.stderrText().toStdString();
        // Read without polling, as the process has already ended. The gnome-session mock does not
        // drop the locks of a vanished caller, so 0 means the program gave its lock back itself.
        EXPECT_EQ(sessionLocks(), 0);
        EXPECT_TRUE(locksAre({}));
        EXPECT_EQ(app.stderrText().count(QStringLiteral("Assertion released")), 1)
            << app.stderrText().toStdString();
    }
}

TEST_F(AppDelegateX11Test, LosingTheSessionBusStopsAndQuitsWithAnError) {
    // A session bus of this test's own, so it can go away while the suite's bus stays.
    QProcess daemon;
    // With --nofork the daemon stays the direct child of this QProcess, so terminate() below
    // reaches it. --print-address writes the address to standard output as one line.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    // Waits for a complete line, so the address is not read in part.
    ASSERT_TRUE(test::waitUntil([&] { return daemon.canReadLine(); }));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QProcessEnvironment own;
    // Only the session bus is replaced. The system bus address is still inherited, so the logind
    // mock sees this program's lock.
    own.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    App app(own);
    // None of the suite's session mocks is on this bus: no panel watcher, notification server or
    // gnome-session. The launch is given up to 20 s.
    ASSERT_TRUE(app.waitForLog(QStringLiteral("Launched "), 20000)) << app.stderrText().toStdString();
    QProcessEnvironment ctlEnv = QProcessEnvironment::systemEnvironment();
    // vellmoractl has to be sent to the same private bus, or it would not find this instance.
    ctlEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    const ProgramRun started = run(ctlProgram, {"start"}, ctlEnv);
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    ASSERT_TRUE(locksAre({{"idle:sleep", "Vellmora", "Vellmora: Manual"}}));

    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(5000));
    // No signal is sent: the program has to notice the loss and quit by itself.
    ASSERT_TRUE(test::waitUntil([&] { return !app.isRunning(); }, 10000)) << app.stderrText().toStdString();
    EXPECT_TRUE(app.stderrText().contains(QStringLiteral("Lost the session bus")))
        << app.stderrText().toStdString();
    EXPECT_FALSE(app.exitedCleanly());
    // An exit code of 1 tells a deliberate quit with an error from the clean exit that the signals
    // lead to.
    EXPECT_EQ(app.exitCode(), 1);
    // Released by the stop at quit, not only by the process going away.
    EXPECT_EQ(app.stderrText().count(QStringLiteral("Assertion released")), 1)
        << app.stderrText().toStdString();
    EXPECT_TRUE(locksAre({}));
}

TEST_F(AppDelegateX11Test, AnActionStartsTheApplicationWhenNoneRuns) {
    // Has to be a folder where the session bus looks for service files, or the bus could not start
    // the program by name.
    const QString dir = qEnvironmentVariable("VELLMORA_TEST_SERVICE_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "run under run-with-services --service-dir";
    const QString serviceFile = dir + QStringLiteral("/org.vellmora.Vellmora.service");
    {
        // The inner scope closes the file, and so flushes it, before the bus has to read it.
        QFile file(serviceFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Name has to equal the bus name that vellmoractl calls, since the bus uses it to choose
        // the program to start.
        file.write("[D-BUS Service]\nName=org.vellmora.Vellmora\nExec=" + program.toUtf8() + "\n");
    }
    // What a desktop session hands its bus: the display and the private folders and buses of this test.
    QMap<QString, QString> activation;
    for (const char* key :
         {"DISPLAY", "DBUS_SYSTEM_BUS_ADDRESS", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
          "XDG_RUNTIME_DIR", "VELLMORA_LOG_STDERR", "VELLMORA_TEST_SERVICES"})
        activation.insert(QString::fromLatin1(key), qEnvironmentVariable(key));
    // Qt can send the map as a D-Bus dictionary only once its type is registered, so this comes
    // before the message is built.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    auto update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    update << QVariant::fromValue(activation);
    // Waits for the reply, so the variables are in place before the bus starts anything.
    const QDBusMessage updated = QDBusConnection::sessionBus().call(update);
    ASSERT_EQ(updated.type(), QDBusMessage::ReplyMessage) << updated.errorMessage().toStdString();

    // Nothing owns the name yet, so this call makes the bus run the Exec line and hand the request
    // to the new process.
    const ProgramRun r = vellmoractl({"start", "--minutes", "90", "--mode", "system"});
    // Removed before the checks, so an ASSERT that returns early cannot leave a file that lets the
    // bus start vellmora in later tests.
    QFile::remove(serviceFile);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Keeping your computer awake for 1 hour, 30 minutes.\n"));
    EXPECT_TRUE(locksAre({{"sleep", "Vellmora", "Vellmora: Manual"}}));

    // The started application is the whole one: its status item is in the panel.
    const QString owner = nameOwner(appName);
    ASSERT_FALSE(owner.isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return registeredItems().contains(owner + sniPath); }));

    // The bus started this process, so there is no App object to signal; its pid has to come from
    // the bus.
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(appName);
    ASSERT_TRUE(pid.isValid());
    ::kill(pid_t(pid.value()), SIGTERM);
    // No exit status can be read for a process that is not our child, so the release of the name
    // stands for its end. The next SetUp requires the name to be free as well.
    EXPECT_TRUE(test::waitUntil([] { return nameOwner(appName).isEmpty(); }, 10000));
    EXPECT_TRUE(locksAre({}));
    EXPECT_TRUE(test::waitUntil([] { return sessionLocks() == 0; })) << sessionLocks();
}

TEST_F(AppDelegateX11Test, AFirstLaunchOpensTheWalkthroughAndEscapeCompletesIt) {
    // Undoes what SetUp wrote, so the onboarding key is missing, as on a first launch.
    QDir(settingsDir()).removeRecursively();
    App app;
    waitForLaunch(app);
    QString window;
    ASSERT_TRUE(test::waitUntil([&] {
        window =
            run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), QStringLiteral("Welcome to Vellmora")})
                .out.trimmed();
        return !window.isEmpty();
    }));
    // The search may list several ids, one per line; the key press below needs exactly one.
    window = window.split(QLatin1Char('\n')).first();
    // While it is on screen, a reopen does not open the popover over it.
    EXPECT_EQ(run(program, {}).exitCode, 0);

    // Reads the file afresh each time. A missing file, unreadable JSON or an absent key all count
    // as not completed.
    const auto completed = [] {
        QFile file(settingsDir() + QStringLiteral("/defaults.json"));
        if (!file.open(QIODevice::ReadOnly)) return false;
        return QJsonDocument::fromJson(file.readAll()).object().value(onboardingKey).toBool();
    };
    // Showing the walkthrough must not mark it as seen; only then does the later change prove what
    // Escape did.
    EXPECT_FALSE(completed());
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
         QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
    EXPECT_TRUE(test::waitUntil(completed, 5000)) << app.stderrText().toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("Welcome to Vellmora")})
            .out.trimmed()
            .isEmpty();
    }));
    // Covers the reopen above as well: it must not have opened the popover at any time up to here.
    EXPECT_FALSE(app.stderrText().contains(QStringLiteral("Popover shown")));
    EXPECT_TRUE(app.isRunning());
}

// With no menu bar, the commands are shortcuts of every window of ours, the walkthrough included.
TEST_F(AppDelegateX11Test, SettingsCloseAndQuitAreShortcutsOfEveryWindow) {
    QDir(settingsDir()).removeRecursively();
    App app;
    waitForLaunch(app);
    const QString welcome = QStringLiteral("Welcome to Vellmora");
    const QString settings = QStringLiteral("Vellmora Settings");
    QString walkthrough;
    // The id is stored by the condition itself, so the window found is the one used below.
    ASSERT_TRUE(test::waitUntil([&] { return !(walkthrough = visibleWindow(welcome)).isEmpty(); }));
    // The keys go again until they take: the application may still be taking the focus the window
    // manager just gave. A key that closes its window waits longer before it goes again, so a slow build
    // never sends the second press to the window that gets the focus next.
    const auto pressUntil = [](const QString& window, const QString& keys, const std::function<bool()>& done,
                               int settleMs = 500) {
        return test::waitUntil([&] {
            // Looks before pressing, so an effect that arrived after the last wait is not answered
            // with another press.
            if (done()) return true;
            press(window, keys);
            // Gives one press up to settleMs to work. If it does not, the outer wait comes round
            // and presses again.
            return test::waitUntil(done, settleMs);
        });
    };

    ASSERT_TRUE(pressUntil(walkthrough, QStringLiteral("ctrl+comma"), [&] {
        return !visibleWindow(settings).isEmpty();
    })) << app.stderrText().toStdString();
    // Fetched while both windows are open; Ctrl+Q is sent to this one after the walkthrough has
    // closed.
    const QString settingsWindow = visibleWindow(settings);
    const auto walkthroughClosed = [&] { return visibleWindow(welcome).isEmpty(); };
    EXPECT_TRUE(pressUntil(walkthrough, QStringLiteral("ctrl+w"), walkthroughClosed, 4000));
    EXPECT_FALSE(visibleWindow(settings).isEmpty()) << "Ctrl+W closes only its own window";
    // Qt logs this when one key sequence matches two active shortcuts and then runs neither, which
    // could happen with the same commands in two open windows.
    EXPECT_FALSE(app.stderrText().contains(QStringLiteral("Ambiguous shortcut")))
        << app.stderrText().toStdString();

    // The walkthrough took Ctrl+comma and Ctrl+W, so quitting from the settings window shows that
    // the shortcuts work in both.
    EXPECT_TRUE(pressUntil(settingsWindow, QStringLiteral("ctrl+q"), [&] { return !app.isRunning(); }));
    EXPECT_TRUE(app.exitedCleanly()) << app.stderrText().toStdString();
}
