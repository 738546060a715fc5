// SPDX-License-Identifier: MIT
// The real vellmora in Debian's real GNOME Shell, headless on Wayland or as the window manager of an X
// display (tests/harness/run-with-services --gnome, --gnome-x11), without the AppIndicator extension as
// GNOME ships, then with it turned on while vellmora runs. What the shell shows is asked of the shell
// itself (its windows, its top bar, its message tray); pictures go to build/gallery/gnome-*.png.
#include "GnomeShellSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

namespace {

const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
const QString control = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmoractl");
const QString appIndicator = QStringLiteral("ubuntu-appindicators@ubuntu.com");
// Every notification the message tray holds, shows or has queued.
const char* trayTitles = "[...Main.messageTray.getSources().flatMap(s => s.notifications), "
                         "...Main.messageTray._notificationQueue, "
                         "Main.messageTray._notification].filter(n => n).map(n => n.title).join('|')";

using test::shellDo;
using test::shellEval;

bool isWayland() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

QString sessionName() {
    return isWayland() ? QStringLiteral("wayland") : QStringLiteral("x11");
}

// Our windows as the shell has them: title and frame.
QList<std::pair<QString, QRect>> ourWindows() {
    const QString json =
        shellEval(QStringLiteral("JSON.stringify(global.get_window_actors().map(a => a.meta_window)"
                                 ".filter(w => (w.get_wm_class() || '').toLowerCase().includes('vellmora'))"
                                 ".map(w => { const r = w.get_frame_rect(); return [w.get_title() || '', "
                                 "r.x, r.y, r.width, r.height]; }))"));
    QList<std::pair<QString, QRect>> out;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    for (const QJsonValue& v : doc.array()) {
        const QJsonArray a = v.toArray();
        out.push_back(
            {a.at(0).toString(), QRect(a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt(), a.at(4).toInt())});
    }
    return out;
}

std::optional<QRect> windowTitled(const QString& title) {
    for (const auto& [name, rect] : ourWindows())
        if (name == title) return rect;
    return std::nullopt;
}

void movePointer(const QPoint& to) {
    shellDo({QStringLiteral("move"), QString::number(to.x()), QString::number(to.y())});
}

void click(const QPoint& at) {
    shellDo({QStringLiteral("click"), QString::number(at.x()), QString::number(at.y())});
}

void photograph(const QString& name) {
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    shellDo({QStringLiteral("screenshot"), dir + QStringLiteral("/gnome-") + sessionName() +
                                               QLatin1Char('-') + name + QStringLiteral(".png")});
}

QProcessEnvironment appEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("app.info=true;ui.debug=true"));
    return env;
}

class GnomeShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("VELLMORA_TEST_GNOME_SHELL_DO"))
            << "run under tests/harness/run-with-services --gnome or --gnome-x11";
        ASSERT_EQ(
            shellEval(QStringLiteral("Main.extensionManager.lookup('%1')?.state === 1").arg(appIndicator)),
            QStringLiteral("false"))
            << "GNOME as it ships: the AppIndicator extension is off";
        const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile file(dir + QStringLiteral("/defaults.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(QJsonObject{{QStringLiteral("vellmora_hasCompletedOnboarding"), true}}).toJson());
    }
    void TearDown() override {
        shellEval(QStringLiteral("Main.extensionManager.disableExtension('%1')").arg(appIndicator));
    }
};

// Stock GNOME has no place for the owl: the log says so instead of the item being ready, and the
// extension, turned on later, gets the item at once.
TEST_F(GnomeShellTest, SaysThatNoPanelShowsTheOwlUntilTheExtensionComes) {
    test::RunningProgram app(program, appEnvironment());
    ASSERT_TRUE(app.waitForLog(QStringLiteral("No panel shows the status item")))
        << app.stderrText().toStdString();
    EXPECT_FALSE(app.stderrText().contains(QStringLiteral("The panel shows the status item")));
    photograph(QStringLiteral("stock"));

    ASSERT_FALSE(
        shellEval(QStringLiteral("Main.extensionManager.enableExtension('%1')").arg(appIndicator)).isEmpty());
    ASSERT_TRUE(app.waitForLog(QStringLiteral("The panel shows the status item (StatusNotifierItem)")))
        << app.stderrText().toStdString();
    // The extension's button for our item is in the top bar's status area.
    EXPECT_TRUE(test::waitUntil([] {
        return shellEval(QStringLiteral(
                   "Object.keys(Main.panel.statusArea).some(k => k.includes('vellmora') || "
                   "k.includes('Vellmora') || k.startsWith('appindicator-'))")) == QStringLiteral("true");
    })) << shellEval(QStringLiteral("Object.keys(Main.panel.statusArea).join(',')")).toStdString();
    test::spin(500);
    photograph(QStringLiteral("appindicator"));
}

// Without an owl to show the state, the launcher's actions (vellmoractl) confirm as the shortcut does:
// the toast on X11, a transient notification in GNOME's message tray on Wayland.
TEST_F(GnomeShellTest, LauncherActionsConfirmWhereNoOwlShowsTheState) {
    test::RunningProgram app(program, appEnvironment());
    ASSERT_TRUE(app.waitForLog(QStringLiteral("No panel shows the status item")))
        << app.stderrText().toStdString();
    QProcess ctl;
    ctl.start(control, {QStringLiteral("start")});
    ASSERT_TRUE(ctl.waitForFinished(15000));
    ASSERT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    if (isWayland()) {
        EXPECT_TRUE(test::waitUntil([] {
            return shellEval(QString::fromLatin1(trayTitles))
                .contains(QStringLiteral("Keeping your computer awake"));
        })) << shellEval(QString::fromLatin1(trayTitles)).toStdString()
            << app.stderrText().toStdString();
    } else {
        EXPECT_TRUE(test::waitUntil([] {
            return shellEval(QStringLiteral(
                       "global.get_window_actors().some(a => a.visible && "
                       "(a.meta_window.get_wm_class() || '').toLowerCase().includes('vellmora') && "
                       "a.meta_window.get_frame_rect().width < 400)")) == QStringLiteral("true");
        })) << app.stderrText().toStdString();
    }
    photograph(QStringLiteral("launcher-start"));
}

// GNOME moves no focus on a click on the desktop or the top bar; the popover goes all the same.
TEST_F(GnomeShellTest, PopoverClosesOnAClickOnTheDesktopOrTheTopBar) {
    test::RunningProgram app(program, appEnvironment());
    ASSERT_TRUE(app.waitForLog(QStringLiteral("No panel shows the status item")))
        << app.stderrText().toStdString();
    for (const char* where : {"desktop", "top bar"}) {
        test::RunningProgram again(program, appEnvironment()); // a launch from the launcher opens it
        // Shown once the shell has placed it.
        ASSERT_TRUE(test::waitUntil([] {
            const auto frame = windowTitled(QStringLiteral("Vellmora"));
            return frame && frame->width() > 100;
        })) << app.stderrText().toStdString();
        test::spin(300);
        const QRect frame = *windowTitled(QStringLiteral("Vellmora"));
        photograph(QStringLiteral("popover"));
        // The clock in the middle of the top bar, or the desktop beside the popover.
        const QPoint elsewhere = where == std::string("top bar") ? QPoint(640, 12)
                                 : frame.center().x() > 640      ? QPoint(frame.left() / 2, 500)
                                                                 : QPoint((frame.right() + 1280) / 2, 500);
        // Over the popover, in two steps: a pointer device the shell has just made may lose its first move.
        movePointer(frame.topLeft() + QPoint(20, 20));
        test::spin(150);
        movePointer(frame.center());
        test::spin(300);
        click(elsewhere);
        EXPECT_TRUE(test::waitUntil([] { return !windowTitled(QStringLiteral("Vellmora")).has_value(); }))
            << "still open after a click on the " << where << " at " << elsewhere.x() << "," << elsewhere.y();
        photograph(QStringLiteral("popover-after-click"));
        // Leave what the click opened in the top bar.
        shellEval(QStringLiteral("Main.panel.menuManager.activeMenu?.close() ?? 1"));
        test::spin(400);
    }
}

} // namespace
