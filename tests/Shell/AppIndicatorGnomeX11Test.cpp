// SPDX-License-Identifier: MIT
// The real vellmora in Debian's GNOME Shell on X11 with its AppIndicator extension on, clicked through
// the X server as a person would (tests/harness/run-with-services --gnome-x11 --appindicator). The
// extension shows the item's menu on a left click as on a right one, passes a double click on to the
// item (Activate: by default a toggle) and a middle click as the other button's (the popover). On
// Wayland the shell runs the same extension, but a headless shell takes no button from a virtual
// pointer, so the clicks are made here.
#include "GnomeShellSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <gtest/gtest.h>

namespace {

const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
const QString control = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmoractl");
// The extension's button for our item in the top bar's status area.
const char* itemButton =
    "Main.panel.statusArea[Object.keys(Main.panel.statusArea).find(k => k.startsWith('appindicator-'))]";

bool xdotool(const QStringList& args) {
    return test::runProgram(QStringLiteral("xdotool"), args).exitCode == 0;
}

bool keepingAwake() {
    return test::runProgram(control, {QStringLiteral("status")}).out == QStringLiteral("true\n");
}

bool menuOpen() {
    return test::shellEval(QStringLiteral("%1?.menu?.isOpen === true").arg(QLatin1String(itemButton))) ==
           QStringLiteral("true");
}

bool popoverShown() {
    return test::shellEval(QStringLiteral("global.get_window_actors().some(a => a.visible && "
                                          "a.meta_window.get_title() === 'Vellmora')")) ==
           QStringLiteral("true");
}

TEST(AppIndicatorGnomeX11Test, TheExtensionShowsTheMenuOnAClickAndPassesADoubleClickOn) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("VELLMORA_TEST_GNOME_SHELL_DO")) << "run under --gnome-x11";
    ASSERT_EQ(test::shellEval(QStringLiteral(
                  "Main.extensionManager.lookup('ubuntu-appindicators@ubuntu.com')?.state === 1")),
              QStringLiteral("true"))
        << "run with --appindicator";
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile file(dir + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("vellmora_hasCompletedOnboarding"), true}}).toJson());
    file.close();

    test::RunningProgram app(program, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(app.waitForLog(QStringLiteral("The panel shows the status item")))
        << app.stderrText().toStdString();
    QPoint owl;
    ASSERT_TRUE(test::waitUntil([&] {
        const QJsonArray at =
            QJsonDocument::fromJson(
                test::shellEval(QStringLiteral("(() => { const b = %1; if (!b) return [];"
                                               " const [x, y] = b.get_transformed_position();"
                                               " const [w, h] = b.get_transformed_size();"
                                               " return [Math.round(x + w / 2), Math.round(y + h / 2)]; })()")
                                    .arg(QLatin1String(itemButton)))
                    .toUtf8())
                .array();
        owl = at.size() == 2 ? QPoint(at[0].toInt(), at[1].toInt()) : QPoint();
        return !owl.isNull();
    })) << "no button for the item in the top bar";

    struct Case {
        const char* click;
        QStringList xdotool;
        bool menu;
        bool popover;
        bool awake;
    } cases[] = {
        {"left click", {QStringLiteral("click"), QStringLiteral("1")}, true, false, false},
        {"right click", {QStringLiteral("click"), QStringLiteral("3")}, true, false, false},
        {"middle click", {QStringLiteral("click"), QStringLiteral("2")}, false, true, false},
        {"double click",
         {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
          QStringLiteral("80"), QStringLiteral("1")},
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            xdotool({QStringLiteral("mousemove"), QString::number(owl.x()), QString::number(owl.y())}));
        test::spin(300);
        ASSERT_TRUE(xdotool(c.xdotool)) << c.click;
        const auto answered = [&c] {
            return menuOpen() == c.menu && popoverShown() == c.popover && keepingAwake() == c.awake;
        };
        EXPECT_TRUE(test::waitUntil(answered)) << c.click << ": menu " << menuOpen() << ", popover "
                                               << popoverShown() << ", keeping awake " << keepingAwake();
        // A click acts on its release; nothing more comes of it a moment later.
        test::spin(500);
        EXPECT_TRUE(answered()) << c.click;
        // Back to where it started: no menu, no popover (a click on the desktop closes it), asleep.
        test::shellEval(QStringLiteral("Main.panel.menuManager.activeMenu?.close() ?? 1"));
        if (c.popover)
            xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("500"),
                     QStringLiteral("click"), QStringLiteral("1")});
        if (c.awake) test::runProgram(control, {QStringLiteral("stop")});
        ASSERT_TRUE(test::waitUntil([] { return !menuOpen() && !popoverShown() && !keepingAwake(); }))
            << c.click;
        test::spin(400);
    }
}

} // namespace
