// SPDX-License-Identifier: MIT
// The real vellmora program in a Wayland session: a headless sway, with a panel watcher, logind and the
// GlobalShortcuts portal on private buses. What the compositor shows is read from sway's own tree, and
// each surface is photographed into the gallery.
#include "Platform/DBusMenu.h"
#include "TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using test::Bus;
using test::MockService;

namespace {

// Runs the built program as a child process and judges it from outside: windows through swaymsg,
// the tray item and its menu through D-Bus calls, and locks, shortcut bindings and toasts through
// what the mock services recorded. The mocks start once for the suite, while the settings
// directory is wiped and rewritten before each test, so a test that needs other settings must
// write them before it creates its App. Program, compositor and services are separate processes,
// so effects are mostly polled for with waitUntil. Two tests take a shared mock away and put it
// back at their end.
const QString appName = QStringLiteral("org.vellmora.Vellmora");
const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// One window as sway sees it.
struct View {
    QString appId;
    QString title;
    QRect rect;
    bool focused = false;
    bool floating = false;
    QString border;
};

// Walks sway's tree depth first and appends one View per window. Nodes without an app_id, such as
// outputs and workspaces, or with a null one, as X11 windows have, add nothing but are still
// descended into. The floating flag is handed down: once the walk has passed through a
// floating_nodes list, everything beneath counts as floating, even when reached through plain
// nodes.
void collect(const QJsonObject& node, bool floating, QList<View>& out) {
    if (node.contains(QStringLiteral("app_id")) && !node.value(QStringLiteral("app_id")).isNull()) {
        const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
        out.push_back(
            {node.value(QStringLiteral("app_id")).toString(), node.value(QStringLiteral("name")).toString(),
             QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                   r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()),
             node.value(QStringLiteral("focused")).toBool(), floating,
             node.value(QStringLiteral("border")).toString()});
    }
    for (const QJsonValue& child : node.value(QStringLiteral("nodes")).toArray())
        collect(child.toObject(), floating, out);
    for (const QJsonValue& child : node.value(QStringLiteral("floating_nodes")).toArray())
        collect(child.toObject(), true, out);
}

// Returns what the tool printed on standard output within ten seconds. A tool that is missing or
// fails silently gives an empty array and no error, so callers notice a failure only by the effect
// that does not appear.
QByteArray runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

// Each call starts swaymsg and parses a new snapshot. Output that is not valid JSON becomes an
// empty object and so an empty list, which looks the same as a screen without windows.
QList<View> views() {
    QList<View> out;
    collect(QJsonDocument::fromJson(
                runTool(QStringLiteral("swaymsg"),
                        {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")}))
                .object(),
            false, out);
    return out;
}

QList<View> ours() {
    QList<View> out;
    for (const View& v : views())
        if (v.appId == appName) out.push_back(v);
    // The match is on the exact application id, so windows of the test process, such as Elsewhere,
    // stay out of the count.
    return out;
}

// The windows as text, for failure messages.
std::string describe() {
    QStringList out;
    for (const View& v : views())
        out << QStringLiteral("%1 \"%2\" %3x%4+%5+%6%7 border %8")
                   .arg(v.appId, v.title)
                   .arg(v.rect.width())
                   .arg(v.rect.height())
                   .arg(v.rect.x())
                   .arg(v.rect.y())
                   .arg(v.focused ? QStringLiteral(" focused") : QString(), v.border);
    return out.join(QStringLiteral("; ")).toStdString();
}

// Empty when the focus is on something that is not a window with an app_id, for example an empty
// workspace.
std::optional<View> focusedView() {
    for (const View& v : views())
        if (v.focused) return v;
    return std::nullopt;
}

// wtype types into whichever surface has the keyboard focus, so callers first wait until the
// intended window is focused.
void press(const QStringList& wtypeArgs) {
    runTool(QStringLiteral("wtype"), wtypeArgs);
}

// The whole output, as grim takes it, into the build folder's gallery, once the compositor has drawn
// the window at rect (its last frame may still be the one before).
bool photograph(const QString& name, const QRect& rect) {
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/wayland-") + name + QStringLiteral(".png");
    const QColor background(0x3b, 0x42, 0x52); // the harness's output background
    // Each attempt overwrites the file, so what stays in the gallery is the last shot taken: the
    // accepted one, or the final try before the timeout.
    return test::waitUntil([&] {
        runTool(QStringLiteral("grim"), {file});
        const QImage shot(file);
        // Only the pixel in the middle of rect is compared with the background. The rectangle
        // comes in sway's layout coordinates, so it fits the image only while the output sits at
        // the origin with a scale of 1.
        return !shot.isNull() && shot.pixelColor(rect.center()) != background;
    });
}

QProcessEnvironment appEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Tests wait for lines in the program's log, so its info and debug categories are switched on
    // here. insert replaces any value inherited from the session.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("app.info=true;ui.debug=true;hotkey.debug=true"));
    return env;
}

class App : public test::RunningProgram {
  public:
    App() : RunningProgram(program, appEnvironment()) {}
};

// A window of another app, to take the focus from ours.
class Elsewhere : public QWidget {
  public:
    Elsewhere() {
        setWindowTitle(QStringLiteral("Elsewhere"));
        resize(360, 240);
        show();
    }
    // Moves the focus by sway command, not by a pointer click, and returns whether sway then
    // reports this window as focused. The title is the key in both steps, so it has to stay the
    // same as the one set in the constructor.
    bool takeFocus() {
        runTool(QStringLiteral("swaymsg"), {QStringLiteral("[title=\"Elsewhere\"] focus")});
        return test::waitUntil([] {
            const auto f = focusedView();
            return f && f->title == QStringLiteral("Elsewhere");
        });
    }
};

class AppDelegateWaylandTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        logind =
            new MockService(QStringLiteral("logind"), Bus::System, QStringLiteral("org.freedesktop.login1"));
        watcher = new MockService(test::templatePath(QStringLiteral("status_notifier_watcher")), Bus::Session,
                                  QStringLiteral("org.kde.StatusNotifierWatcher"));
        startPortal();
        notifications = new MockService(QStringLiteral("notification_daemon"), Bus::Session,
                                        QStringLiteral("org.freedesktop.Notifications"));
    }
    // Separate from the suite's setup because the test that removes the portal calls it again to
    // bring it back.
    static void startPortal() {
        portal = new MockService(test::templatePath(QStringLiteral("global_shortcuts")), Bus::Session,
                                 QStringLiteral("org.freedesktop.portal.Desktop"));
        // The same portal offers Inhibit, the desktop's lock where no session manager runs.
        portal->call(portalPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddTemplate"),
                     {test::templatePath(QStringLiteral("portal_inhibit")), QVariantMap()});
    }
    static void TearDownTestSuite() {
        // Reverse of the starting order.
        for (MockService* m : {notifications, portal, watcher, logind})
            delete m;
    }

    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
        for (MockService* m : {logind, watcher, portal, notifications})
            ASSERT_TRUE(m->isRunning());
        // Removes the saved window state along with the settings, so a frame stored by one test
        // cannot shape a window in the next.
        QDir(settingsDir()).removeRecursively();
        // Without this flag the program would open its walkthrough at launch, and that window
        // would upset the checks on focus and on the number of windows.
        writeSettings({{QStringLiteral("vellmora_hasCompletedOnboarding"), true}});
    }

    static QString settingsDir() {
        // XDG_CONFIG_HOME has to point to a directory private to the tests, because SetUp deletes
        // this folder with all its contents. When the variable is unset the path becomes
        // /vellmora.
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
    }

    // Replaces the whole file and merges nothing, so an empty object gives the state of a first
    // launch. The file is closed on return, so a program started afterwards reads the complete
    // contents.
    static void writeSettings(const QJsonObject& values) {
        ASSERT_TRUE(QDir().mkpath(settingsDir()));
        QFile file(settingsDir() + QStringLiteral("/defaults.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(values).toJson());
    }

    static QJsonObject readSettings() {
        QFile file(settingsDir() + QStringLiteral("/defaults.json"));
        // A missing file gives an empty object, as does one that does not parse, so a caller that
        // polls reads a flag as false and tries again.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static void launch(App& app) {
        ASSERT_TRUE(app.waitForLog(QStringLiteral("Launched "))) << app.stderrText().toStdString();
    }

    // What a panel sends for a click with the other button: with the default setting, the popover.
    static void secondaryClick() {
        auto* bus = QDBusConnection::sessionBus().interface();
        // The call goes to the current owner of the application's bus name, so the program has to
        // be running and registered.
        auto msg = QDBusMessage::createMethodCall(
            bus->serviceOwner(appName).value(), QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("SecondaryActivate"));
        // The screen position of the click, x then y, as the StatusNotifierItem interface passes
        // it.
        msg.setArguments({1200, 0});
        QDBusConnection::sessionBus().call(msg, QDBus::Block, 5000);
    }

    // What a panel sends when an entry of the item's menu is chosen.
    static void chooseMenuEntry(const QString& label) {
        qDBusRegisterMetaType<DBusMenu::Layout>();
        const QString owner = QDBusConnection::sessionBus().interface()->serviceOwner(appName).value();
        auto get = QDBusMessage::createMethodCall(owner, QString::fromLatin1(DBusMenu::path),
                                                  QStringLiteral("com.canonical.dbusmenu"),
                                                  QStringLiteral("GetLayout"));
        // Parent 0 is the menu's root, depth -1 asks for the entire tree, and the list limits the
        // properties returned to the label.
        get.setArguments({0, -1, QStringList{QStringLiteral("label")}});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
        // GetLayout answers with a revision number and the layout, hence two arguments and the
        // layout at index 1. An error reply fails here with its message.
        ASSERT_EQ(reply.arguments().size(), 2) << qPrintable(reply.errorMessage());
        DBusMenu::Layout root;
        reply.arguments().at(1).value<QDBusArgument>() >> root;
        for (const DBusMenu::Layout& entry : root.children) {
            // Only entries directly under the root are compared, and the whole label has to match,
            // including the single ellipsis character in "Settings…".
            if (entry.properties.value(QStringLiteral("label")).toString() != label) continue;
            auto event = QDBusMessage::createMethodCall(owner, QString::fromLatin1(DBusMenu::path),
                                                        QStringLiteral("com.canonical.dbusmenu"),
                                                        QStringLiteral("Event"));
            // Entry id, event name, event data and timestamp, in the order and with the types that
            // dbusmenu's Event expects: the data must be wrapped in a variant and the timestamp
            // must be unsigned.
            event.setArguments(
                {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
            QDBusConnection::sessionBus().call(event, QDBus::Block, 5000);
            return;
        }
        FAIL() << "no menu entry " << label.toStdString();
    }

    // A click within 0.3 s of a close counts as the click that closed the popover, so the next one waits.
    static void afterAClose() { test::spin(400); }

    // Compares the full title, so the settings window, "Vellmora Settings", is not taken for the
    // popover.
    static std::optional<View> popover() {
        for (const View& v : ours())
            if (v.title == QStringLiteral("Vellmora")) return v;
        return std::nullopt;
    }

    static std::optional<View> window(const QString& title) {
        for (const View& v : ours())
            if (v.title == title) return v;
        return std::nullopt;
    }

    // The one session the portal holds for us, with what it bound.
    static std::pair<QString, QString> portalBinding() {
        // Stays a pair of empty strings until a session has bound "toggle", which is why callers
        // wait for a non-empty first. The first is the session's object path, the second the
        // trigger it was bound to.
        std::pair<QString, QString> found;
        for (const auto& [path, bound] : test::shortcutSessions(*portal))
            if (const auto it = bound.find(QStringLiteral("toggle")); it != bound.end())
                found = {path, it->second};
        return found;
    }

    // The summaries of the transient notifications posted so far.
    static QStringList toastsPosted() {
        QStringList out;
        for (const test::MockCall& c : notifications->recordedCalls(
                 QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify"))) {
            // Notify carries the summary at index 3 and the hints at index 6, so a call with fewer
            // than seven arguments cannot be judged and is passed over.
            if (c.args.size() < 7) continue;
            QVariantMap hints;
            const QVariant raw = c.args.at(6);
            // The hints may arrive still marshalled. If they cannot be unpacked the map stays
            // empty, the transient flag reads false and the notification is not counted as a
            // toast.
            if (raw.canConvert<QDBusArgument>()) raw.value<QDBusArgument>() >> hints;
            if (hints.value(QStringLiteral("transient")).toBool()) out << c.args.at(3).toString();
        }
        return out;
    }

    // What the portal's Inhibit holds: the flags of each request.
    static QList<uint> portalLocks() {
        QList<uint> out;
        for (const auto& i : test::portalInhibitors(*portal))
            out << i.flags;
        return out;
    }

    static QStringList logindLockKinds() {
        // One entry per inhibitor, each naming what it blocks as a colon-separated list, so
        // "idle:sleep" is a single lock.
        QStringList out;
        for (const auto& i : test::logindInhibitors(*logind))
            out << i.what;
        return out;
    }

    static int logindLocks() { return int(logindLockKinds().size()); }

    // Shared by the tests of the suite. SetUp calls isRunning() on all four, so a test that
    // deletes one has to put a new one in its place before it ends.
    static inline MockService* logind = nullptr;
    static inline MockService* watcher = nullptr;
    static inline MockService* portal = nullptr;
    static inline MockService* notifications = nullptr;
};

} // namespace

TEST_F(AppDelegateWaylandTest, ThePopoverOpensAsOneSmallWindowAndClosesOnEscapeAndOnAClickElsewhere) {
    Elsewhere other;
    App app;
    launch(app);
    ASSERT_TRUE(other.takeFocus());

    secondaryClick();
    ASSERT_TRUE(test::waitUntil([] { return popover() && popover()->focused; }))
        << describe() << "\n"
        << app.stderrText().toStdString();
    const View shown = *popover();
    EXPECT_TRUE(shown.floating) << "a popover is never tiled into the layout";
    EXPECT_NE(shown.border, QStringLiteral("normal"))
        << "no title bar of the compositor's: it draws its own edge";
    EXPECT_EQ(shown.rect.width(), 320);
    EXPECT_EQ(ours().size(), 1);
    EXPECT_TRUE(photograph(QStringLiteral("popover"), shown.rect));

    press({QStringLiteral("-k"), QStringLiteral("Escape")});
    ASSERT_TRUE(test::waitUntil([] { return !popover(); }));
    EXPECT_TRUE(app.waitForLog(QStringLiteral("Popover closed")));

    // A click on another window moves the focus there; the popover goes. The compositor gives the focus
    // before the popover hears of it, and a focus that comes and goes at once reaches it as none: a
    // person's click comes after the popover has it.
    afterAClose();
    secondaryClick();
    ASSERT_TRUE(test::waitUntil([] { return popover() && popover()->focused; })) << describe();
    ASSERT_TRUE(test::waitUntil([&] {
        return app.stderrText().count(QStringLiteral("The popup has the keyboard focus")) == 2;
    })) << app.stderrText().toStdString();
    ASSERT_TRUE(other.takeFocus());
    EXPECT_TRUE(test::waitUntil([] { return !popover(); }));
}

TEST_F(AppDelegateWaylandTest, ThePortalShortcutTogglesAndTheToastLeavesTheFocusWhereItWas) {
    Elsewhere other;
    App app;
    launch(app);
    // The session is created and bound in an exchange with the portal that may still be going on
    // when the launch line is logged. The signal below needs its path.
    ASSERT_TRUE(test::waitUntil([] { return !portalBinding().first.isEmpty(); }))
        << app.stderrText().toStdString();
    // The portal's notation for triggers, in which LOGO stands for the Super key.
    EXPECT_EQ(portalBinding().second, QStringLiteral("CTRL+ALT+LOGO+w"));
    ASSERT_TRUE(other.takeFocus());
    // With no lock held beforehand, the one counted after the signal must come from the toggle.
    ASSERT_EQ(logindLocks(), 0);

    // Plays the portal's part when the user presses the shortcut. The arguments follow the
    // signature osta{sv}: session path, shortcut id, a 64-bit timestamp and an options map. The
    // path has to be the session's own and the id the one that was bound.
    portal->emitSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                       QStringLiteral("Activated"), QStringLiteral("osta{sv}"),
                       {QVariant::fromValue(QDBusObjectPath(portalBinding().first)), QStringLiteral("toggle"),
                        qulonglong(1), QVariantMap()});
    ASSERT_TRUE(test::waitUntil([] { return logindLocks() == 1; }));
    // "Display on": logind's idle and sleep lock, and the portal's suspend and idle flags (4 | 8).
    EXPECT_EQ(logindLockKinds(), QStringList{QStringLiteral("idle:sleep")});
    EXPECT_TRUE(test::waitUntil([] { return portalLocks() == QList<uint>{12}; }))
        << app.stderrText().toStdString();
    // Any window of ours would be placed mid-screen and focused: the toast is a transient notification.
    ASSERT_TRUE(test::waitUntil([] { return toastsPosted().size() == 1; })) << app.stderrText().toStdString();
    EXPECT_EQ(toastsPosted().first(), QStringLiteral("Keeping your computer awake"));
    EXPECT_TRUE(ours().isEmpty()) << describe();
    const auto focus = focusedView();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->title, QStringLiteral("Elsewhere")) << describe();
}

TEST_F(AppDelegateWaylandTest, TheSettingsWindowOpensFromTheMenuAndComesBackAsItWasLeft) {
    App app;
    launch(app);
    chooseMenuEntry(QStringLiteral("Settings\u2026"));
    const QString title = QStringLiteral("Vellmora Settings");
    ASSERT_TRUE(test::waitUntil([&] { return window(title) && window(title)->focused; }))
        << describe() << "\n"
        << app.stderrText().toStdString();
    EXPECT_TRUE(photograph(QStringLiteral("settings"), window(title)->rect));
    const QSize size = window(title)->rect.size();

    // The compositor's close: the window goes and is kept, with its frame, for the next show.
    runTool(QStringLiteral("swaymsg"), {QStringLiteral("[title=\"Vellmora Settings\"] kill")});
    ASSERT_TRUE(test::waitUntil([&] { return !window(title); })) << describe();
    EXPECT_TRUE(test::waitUntil(
        [] { return readSettings().value(QStringLiteral("vellmora_settingsWindowFrame")).isObject(); }));

    chooseMenuEntry(QStringLiteral("Settings\u2026"));
    ASSERT_TRUE(test::waitUntil([&] { return window(title) && window(title)->focused; })) << describe();
    EXPECT_TRUE(test::waitUntil([&] { return window(title) && window(title)->rect.size() == size; }))
        << describe();
    EXPECT_EQ(ours().size(), 1);
}

TEST_F(AppDelegateWaylandTest, AFirstLaunchOpensTheWalkthroughAndEscapeCompletesIt) {
    // Overwrites the completed flag that SetUp wrote, and must come before App starts the program.
    writeSettings({});
    App app;
    launch(app);
    ASSERT_TRUE(test::waitUntil([] { return !ours().isEmpty() && ours().first().focused; }))
        << app.stderrText().toStdString();
    EXPECT_EQ(ours().size(), 1);
    EXPECT_TRUE(photograph(QStringLiteral("walkthrough"), ours().first().rect));
    press({QStringLiteral("-k"), QStringLiteral("Escape")});
    ASSERT_TRUE(test::waitUntil([] { return ours().isEmpty(); }));
    // The flag is written by the program, not by sway, so it may reach the file after the window
    // has gone from the tree.
    EXPECT_TRUE(test::waitUntil(
        [] { return readSettings().value(QStringLiteral("vellmora_hasCompletedOnboarding")).toBool(); }));
}

TEST_F(AppDelegateWaylandTest, WithoutTheShortcutsPortalTheGeneralPaneSaysItIsNotAvailable) {
    // A desktop whose portal has no GlobalShortcuts, as GNOME before 48.
    delete portal;
    portal = nullptr;
    {
        // The inner block ends the program before the portal returns, so this run sees no
        // GlobalShortcuts from start to finish.
        App app;
        launch(app);
        EXPECT_TRUE(app.waitForLog(QStringLiteral("no X11 display and no shortcuts portal")));
        // A missing portal must be reported as such and not as a shortcut that another program
        // holds.
        EXPECT_FALSE(app.stderrText().contains(QStringLiteral("is taken")));
        chooseMenuEntry(QStringLiteral("Settings\u2026"));
        const QString title = QStringLiteral("Vellmora Settings");
        ASSERT_TRUE(test::waitUntil([&] { return window(title) && window(title)->focused; })) << describe();
        EXPECT_TRUE(photograph(QStringLiteral("settings-no-shortcut"), window(title)->rect));
    }
    // The next test's SetUp expects a running portal.
    startPortal();
}

TEST_F(AppDelegateWaylandTest, TheToastIsDrawnByTheNotificationServerAndLeavesTheFocusAlone) {
    // Debian's dunst draws notifications on Wayland, in the top right corner by default.
    delete notifications;
    notifications = nullptr;
    {
        QProcess dunst;
        dunst.start(QStringLiteral("dunst"), {});
        ASSERT_TRUE(dunst.waitForStarted(5000))
            << "dunst is missing; install the packages in scripts/packages.txt";
        // The mock had to give up this bus name before dunst could own it. Waiting for the owner
        // makes sure that a server is there before the program starts and posts its toast.
        ASSERT_TRUE(test::waitUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.Notifications"));
        }));
        Elsewhere other;
        App app;
        launch(app);
        ASSERT_TRUE(test::waitUntil([] { return !portalBinding().first.isEmpty(); }));
        ASSERT_TRUE(other.takeFocus());
        portal->emitSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                           QStringLiteral("Activated"), QStringLiteral("osta{sv}"),
                           {QVariant::fromValue(QDBusObjectPath(portalBinding().first)),
                            QStringLiteral("toggle"), qulonglong(1), QVariantMap()});
        // No mock records the toast here, so the picture is the evidence. The rectangle is where
        // dunst is expected to draw, and its centre, about (1115, 68), must differ from the
        // background.
        EXPECT_TRUE(photograph(QStringLiteral("toast"), QRect(962, 50, 308, 38)));
        EXPECT_TRUE(ours().isEmpty()) << describe();
        const auto focus = focusedView();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->title, QStringLiteral("Elsewhere")) << describe();
        // dunst has to exit and release the notification name before the mock below can claim it
        // again.
        dunst.terminate();
        dunst.waitForFinished(3000);
    }
    notifications = new MockService(QStringLiteral("notification_daemon"), Bus::Session,
                                    QStringLiteral("org.freedesktop.Notifications"));
}
