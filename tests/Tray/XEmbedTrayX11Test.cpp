// SPDX-License-Identifier: MIT
// The real vellmora in Debian's trayer, an old-style (XEmbed) tray that reserves no screen space, with no
// StatusNotifierItem watcher on the bus: the owl goes into the tray, and the popover it opens, by a
// right or a middle click or by a second launch, stands beside the icon and never covers it, at either
// screen edge. Screenshots are left beside the test as XEmbedTrayX11Test-*.png.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// VELLMORA_BINARY_DIR has to be defined as a string literal, because it is joined to the rest of
// the path at compile time.
const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");

// An empty result covers a tool that did not start, one still running after 10 seconds and one
// that printed nothing; the exit code and stderr are not looked at, so callers can only judge by
// the output.
QString run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Both commands go to a single xdotool process, which runs them in order, so the pointer is in
// place before the button is pressed.
void click(QPoint at, int button) {
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QString::number(button)});
}

// The popover is recognised by its exact width of 320; if its layout gets another width, this
// finds nothing and the waits on it time out.
std::optional<QRect> popoverOf(qint64 pid) {
    for (const QRect& w : test::visibleWindowsOf(pid))
        if (w.width() == 320) return w;
    return std::nullopt;
}

// The icon Qt embeds in the tray: a small square window of ours.
std::optional<QRect> trayIconOf(qint64 pid) {
    // The limit of 48 leaves room above the 24 pixel tray and still rules out the popover, which
    // is 320 wide.
    for (const QRect& w : test::visibleWindowsOf(pid))
        if (w.width() > 0 && w.width() <= 48 && w.height() <= 48) return w;
    return std::nullopt;
}

// Returns void because ASSERT_TRUE needs that; a failed open leaves only this function. WriteOnly
// truncates, so earlier settings are replaced by this one flag.
void writeSettings() {
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("vellmora_hasCompletedOnboarding"), true}}).toJson());
}

// Builds on the test's own environment, so the app inherits the same display, session bus and
// XDG_CONFIG_HOME that writeSettings used.
QProcessEnvironment appEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("app.info=true;ui.debug=true"));
    return env;
}

} // namespace

// Each edge gets a fresh trayer and a fresh app, and the three openings then run one after the
// other in that same app, which makes six cases and six screenshots.
TEST(XEmbedTrayX11Test, ThePopoverStandsBesideTheTrayIconAndNeverCoversIt) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_FALSE(run(QStringLiteral("which"), {QStringLiteral("trayer")}).isEmpty()) << "trayer is missing";
    ASSERT_FALSE(run(QStringLiteral("xdotool"), {QStringLiteral("version")}).isEmpty())
        << "xdotool is missing";
    writeSettings();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const char* edge : {"bottom", "top"}) {
        QProcess tray;
        tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tray.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QLatin1String(edge), QStringLiteral("--align"),
                    QStringLiteral("right"), QStringLiteral("--SetDockType"), QStringLiteral("false"),
                    QStringLiteral("--SetPartialStrut"), QStringLiteral("false"),
                    QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                    QStringLiteral("24"), QStringLiteral("--tint"), QStringLiteral("0x303030"),
                    QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"),
                    QStringLiteral("0")});
        ASSERT_TRUE(tray.waitForStarted(5000));
        // A started process need not have a window yet, so this waits for trayer's window and for
        // the root property by which a window manager announces itself.
        ASSERT_TRUE(test::waitUntil([] {
            return run(QStringLiteral("xprop"), {QStringLiteral("-root")})
                       .contains(QLatin1String("_NET_SUPPORTING_WM_CHECK")) &&
                   !run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")})
                        .isEmpty();
        }));
        test::spin(500);
        {
            // The inner block ends the app's lifetime before the tray is terminated.
            test::RunningProgram app(program, appEnvironment());
            // After the grace a panel's watcher gets, the icon goes into the tray.
            ASSERT_TRUE(
                app.waitForLog(QStringLiteral("The panel shows the status item (XEmbed tray)"), 15000))
                << edge << ": " << app.stderrText().toStdString();
            std::optional<QRect> icon;
            ASSERT_TRUE(test::waitUntil([&] { return (icon = trayIconOf(app.pid())).has_value(); }))
                << edge << ": " << app.stderrText().toStdString();
            // Y grows downwards, so the icon's centre lies below the screen's only for "bottom".
            // The std::string makes this a comparison of text, not of pointers.
            EXPECT_EQ(icon->center().y() > screen.center().y(), edge == std::string("bottom")) << edge;

            struct Opening {
                const char* how;
                std::function<void()> open;
            } openings[] = {
                {"right click", [&] { click(icon->center(), 3); }},
                {"middle click", [&] { click(icon->center(), 2); }},
                {"second launch",
                 [&] {
                     // The popover is looked up under the first app's pid, so the running instance
                     // has to open it, not this one.
                     test::RunningProgram again(program, appEnvironment());
                     test::spin(1500);
                 }},
            };
            for (const Opening& o : openings) {
                o.open();
                std::optional<QRect> popover;
                ASSERT_TRUE(test::waitUntil([&] { return (popover = popoverOf(app.pid())).has_value(); }))
                    << edge << ", " << o.how << ": " << app.stderrText().toStdString();
                test::spin(300);
                // Read again after the pause, so the checks use the settled position and not the
                // one first seen.
                popover = popoverOf(app.pid());
                ASSERT_TRUE(popover.has_value());
                // Saved before the checks, so a failing case leaves its picture too, for example
                // XEmbedTrayX11Test-bottom-right-click.png.
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QStringLiteral("XEmbedTrayX11Test-%1-%2.png")
                        .arg(QLatin1String(edge),
                             QString::fromLatin1(o.how).replace(QLatin1Char(' '), QLatin1Char('-'))));
                EXPECT_FALSE(popover->intersects(*icon))
                    << edge << ", " << o.how << ": the popover " << popover->x() << "," << popover->y() << " "
                    << popover->width() << "x" << popover->height() << " covers the icon at " << icon->x()
                    << "," << icon->y();
                EXPECT_TRUE(screen.contains(*popover)) << edge << ", " << o.how;
                // With a 24 pixel icon the centres may be 160 + 24 = 184 apart; the two would
                // touch side by side at 172, so a gap of 12 is still accepted.
                EXPECT_LE(std::abs(popover->center().x() - icon->center().x()),
                          popover->width() / 2 + icon->width())
                    << edge << ", " << o.how << ": beside the icon";
                run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
                // The popover must be gone before the next opening, or the old window would be
                // taken for the new one.
                ASSERT_TRUE(test::waitUntil([&] { return !popoverOf(app.pid()).has_value(); }))
                    << edge << ", " << o.how;
                // A click right after a close does not reopen the popover, so the next opening has
                // to wait this out.
                test::spin(400);
            }
        }
        // The old trayer gets up to 3 seconds to leave, since an X screen has one system tray
        // owner at a time.
        tray.terminate();
        tray.waitForFinished(3000);
    }
}
