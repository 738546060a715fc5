// SPDX-License-Identifier: MIT
// The real vellmora in Debian's real Plasma panel under KWin Wayland: the idle owl takes the panel's own
// text colour, on the first login's Breeze light panel, through a switch to Breeze Dark while it shows
// (Plasma draws a tray item's themed icon again only when the item announces it), and launched on the dark
// panel.
// Screenshots go to build/gallery/plasma-*.png.
#include "Contrast.h"
#include "KWinSession.h"
#include "TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
const QString listWindows = QStringLiteral(VELLMORA_BINARY_DIR "/tests/kwin-list-windows");

// A window as KWin announces it to Plasma's task manager, whose task bar leaves out what skips it.
struct Task {
    qint64 pid = 0;
    bool skipsTaskbar = false;
    bool skipsSwitcher = false;
    QString title;
};

std::optional<Task> windowOf(qint64 pid, const QString& title) {
    const test::ProgramRun run = test::runProgram(listWindows, {});
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 5 && f[0].toLongLong() == pid && f[4] == title)
            return Task{pid, f[1] == QLatin1String("1"), f[2] == QLatin1String("1"), f[4]};
    }
    return std::nullopt;
}

void writeSettings(const QJsonObject& values) {
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
    ASSERT_TRUE(QDir().mkpath(settings));
    QFile file(settings + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(values).toJson());
}

QImage screenshot(const QString& name) {
    const QImage shot = test::kwinScreenshot();
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    shot.save(QStringLiteral("%1/plasma-%2.png").arg(dir, name));
    return shot;
}

// The first panel's height as plasmashell's own script interface tells it; 0 without an answer.
int panelHeight() {
    auto msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    msg.setArguments({QStringLiteral("var p = panels(); print(p.length ? p[0].height : 0)")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage
               ? reply.arguments().value(0).toString().trimmed().toInt()
               : 0;
}

// The leftmost run of columns in which two screenshots differ within a region, past the slight shifts of
// a translucent panel: the tray grows to the left by the new item, so its icon is the first change.
QRect firstChange(const QImage& before, const QImage& after, const QRect& region) {
    QRect box;
    for (int x = region.left(); x <= region.right(); ++x) {
        QRect column;
        for (int y = region.top(); y <= region.bottom(); ++y)
            if (test::contrast(before.pixel(x, y), after.pixel(x, y)) > 1.5) column |= QRect(x, y, 1, 1);
        if (column.isNull()) {
            if (!box.isNull()) break;
            continue;
        }
        box |= column;
    }
    return box;
}

// The glyph's own colour: the most frequent of the pixels that stand apart from the ground.
QRgb fillColour(const QImage& shot, const QRect& box, QRgb ground) {
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (test::contrast(shot.pixel(x, y), ground) > 1.3) ++counts[shot.pixel(x, y)];
    QRgb best = ground;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, best = colour;
    return best;
}

bool runs(const QString& tool, const QStringList& args) {
    return test::runProgram(tool, args).exitCode == 0;
}

TEST(PlasmaPanelPlasmaTest, TheIdleOwlTakesThePanelsTextColourOnBreezeLightAndDark) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_EQ(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")) << "run under --plasma";
    // The walkthrough has been seen, so no window of ours changes the panel's task list.
    writeSettings({{QStringLiteral("vellmora_hasCompletedOnboarding"), true}});

    // The first login's light panel is drawn and has settled once two screenshots a moment apart agree and
    // show it.
    QImage before;
    QRect panel;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QImage first = test::kwinScreenshot();
            test::spin(500);
            before = screenshot(QStringLiteral("0-panel"));
            const int height = panelHeight();
            panel = QRect(0, before.height() - height, before.width(), height);
            // A new panel is black for its first frames, before it draws the Breeze light background.
            return !before.isNull() && first == before && height >= 20 && height <= 80 &&
                   qGray(before.pixel(panel.center())) > 0x80;
        },
        30000))
        << "no panel at the bottom";
    QRect owl;

    struct Case {
        const char* name;
        QStringList colourScheme; // what the user applies before looking; none to keep the look
        QStringList desktopTheme;
        bool launches; // the program starts after the look is chosen, rather than running through the switch
    };
    const Case cases[] = {
        {"light", {}, {}, true},
        {"dark", {QStringLiteral("BreezeDark")}, {QStringLiteral("breeze-dark")}, false},
        {"dark-launched", {}, {}, true},
    };
    std::optional<test::RunningProgram> app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.colourScheme.isEmpty()) {
            ASSERT_TRUE(runs(QStringLiteral("plasma-apply-colorscheme"), c.colourScheme));
            ASSERT_TRUE(runs(QStringLiteral("plasma-apply-desktoptheme"), c.desktopTheme));
        }
        const QRgb ground = before.pixel(panel.center().x(), panel.center().y());
        if (c.launches) {
            app.reset();
            ASSERT_TRUE(
                test::waitUntil([] { return test::registeredStatusNotifierItems().isEmpty(); }, 10000));
            app.emplace(program, QProcessEnvironment::systemEnvironment());
            ASSERT_TRUE(app->isRunning());
            ASSERT_TRUE(
                test::waitUntil([] { return !test::registeredStatusNotifierItems().isEmpty(); }, 10000))
                << "the item never registered";
        }
        QImage shot;
        QRgb fill = ground;
        // The owl is in and drawn in its final colour once two screenshots agree.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const QImage first = test::kwinScreenshot();
                test::spin(500);
                shot = screenshot(QStringLiteral("1-owl-%1").arg(QLatin1String(c.name)));
                const QRgb now = shot.pixel(panel.center().x(), panel.center().y());
                if (first != shot || (!c.colourScheme.isEmpty() && now == ground)) return false;
                // The item keeps its place when only the colours change, and when it comes again.
                if (owl.isNull()) owl = firstChange(before, shot, panel.adjusted(panel.width() / 2, 0, 0, 0));
                fill = fillColour(shot, owl, now);
                return owl.width() >= 10 && owl.height() >= 10 && fill != now;
            },
            20000))
            << "no owl that stands out from the panel";
        EXPECT_LE(owl.width(), 30);
        const QRgb panelColour = shot.pixel(owl.left() - 3, owl.center().y());
        const double ratio = test::contrast(fill, panelColour);
        std::printf("%s panel #%06x, owl #%06x: %.2f:1 (owl %dx%d at %d,%d)\n", c.name,
                    panelColour & 0xffffff, fill & 0xffffff, ratio, owl.width(), owl.height(), owl.x(),
                    owl.y());
        EXPECT_GE(ratio, 3.0);
        before = shot;
    }
}

// The popover is a window of its own on Wayland; Plasma's task bar and window switcher leave it out,
// while the walkthrough beside it is a window people switch to like any other.
TEST(PlasmaPanelPlasmaTest, ThePopoverIsNoTaskWhileTheWalkthroughIsOne) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_TRUE(QFile::exists(listWindows));
    writeSettings({});
    test::RunningProgram app(program, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(app.isRunning());
    std::optional<Task> walkthrough;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return (walkthrough = windowOf(app.pid(), QStringLiteral("Welcome to Vellmora"))).has_value();
        },
        20000))
        << "the walkthrough never showed";
    EXPECT_FALSE(walkthrough->skipsTaskbar);
    EXPECT_FALSE(walkthrough->skipsSwitcher);

    // What Plasma's tray sends for a middle click on the owl: the popover opens.
    QStringList items;
    ASSERT_TRUE(
        test::waitUntil([&] { return !(items = test::registeredStatusNotifierItems()).isEmpty(); }, 10000));
    const QString item = items.first();
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    auto click = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash),
                                                QStringLiteral("org.kde.StatusNotifierItem"),
                                                QStringLiteral("SecondaryActivate"));
    click.setArguments({1200, 790});
    ASSERT_EQ(QDBusConnection::sessionBus().call(click, QDBus::Block, 5000).type(),
              QDBusMessage::ReplyMessage);
    std::optional<Task> popover;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (popover = windowOf(app.pid(), QStringLiteral("Vellmora"))).has_value(); }, 10000))
        << "the popover never showed";
    EXPECT_TRUE(popover->skipsTaskbar);
    EXPECT_TRUE(popover->skipsSwitcher);
    test::spin(1000);
    screenshot(QStringLiteral("2-popover-and-walkthrough"));
}

} // namespace
