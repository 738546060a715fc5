// SPDX-License-Identifier: MIT
// The real vellmora in Debian's real xfce4-panel (its systray plugin is the StatusNotifierItem host) on
// the test display: the owl shows on the dark panel, a left click toggles, a middle click opens the
// popover, and a right click shows our menu whose first entry opens the popover next to the item.
// Screenshots of each step are left beside the test as XfcePanelX11Test-*.png.
#include "Contrast.h"
#include "Platform/StatusNotifierItem.h"

#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
constexpr int panelSize = 30;

// A bottom panel with the notification area, in dark mode, as a first Xfce login would not ask about.
const char* panelConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="true"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

// A program run for the test, stopped when it goes.
struct Running {
    QProcess process;
    Running(const QString& path, const QStringList& args, const QProcessEnvironment& env) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(path, args);
        process.waitForStarted(5000);
    }
    ~Running() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(3000);
    }
    bool isRunning() const { return process.state() == QProcess::Running; }
};

QString run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void click(QPoint at, int button) {
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QString::number(button)});
}

QImage screenshot(const char* name) {
    QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QStringLiteral("XfcePanelX11Test-%1.png").arg(QLatin1String(name)));
    return shot;
}

using test::contrast;

// The pixels of a region that stand out from a ground colour at 3:1 or more.
QRect standingOut(const QImage& shot, const QRect& region, QRgb ground) {
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (contrast(shot.pixel(x, y), ground) >= 3) box |= QRect(x, y, 1, 1);
    return box;
}

// The pixels of a region that differ between two screenshots.
QRect changed(const QImage& before, const QImage& after, const QRect& region) {
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

// Whether one of the process's visible windows carries an icon of its own (_NET_WM_ICON).
bool someWindowHasAnIcon(qint64 pid) {
    const QStringList ids =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids)
        if (run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ICON")})
                .contains(QLatin1String("Icon (")))
            return true;
    return false;
}

std::optional<QRect> popoverOf(qint64 pid) {
    for (const QRect& w : test::visibleWindowsOf(pid))
        if (w.width() == 320) return w;
    return std::nullopt;
}

QString itemToolTip(const QString& service) {
    auto msg = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"));
    msg.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ToolTip")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    StatusNotifierItem::ToolTip tip;
    reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>() >> tip;
    return tip.title;
}

TEST(XfcePanelX11Test, TheOwlShowsAndItsClicksAndMenuWorkInTheRealPanel) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    qDBusRegisterMetaType<StatusNotifierItem::Pixmap>();
    qDBusRegisterMetaType<QList<StatusNotifierItem::Pixmap>>();
    qDBusRegisterMetaType<StatusNotifierItem::ToolTip>();
    const QStringList xfconfd = QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*")}, QDir::Dirs);
    QString xfconfdPath;
    for (const QString& dir : xfconfd)
        if (QFile::exists(QStringLiteral("/usr/lib/%1/xfce4/xfconf/xfconfd").arg(dir)))
            xfconfdPath = QStringLiteral("/usr/lib/%1/xfce4/xfconf/xfconfd").arg(dir);
    ASSERT_FALSE(xfconfdPath.isEmpty()) << "xfconf is missing";
    ASSERT_FALSE(run(QStringLiteral("xfce4-panel"), {QStringLiteral("--version")}).isEmpty())
        << "xfce4-panel is missing";
    ASSERT_FALSE(run(QStringLiteral("xdotool"), {QStringLiteral("version")}).isEmpty())
        << "xdotool is missing";

    // The panel reads its layout through xfconfd from the test's own configuration folder.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml")));
    QFile channel(config + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"));
    ASSERT_TRUE(channel.open(QIODevice::WriteOnly));
    channel.write(panelConfig);
    channel.close();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Running settingsDaemon(xfconfdPath, {}, env);
    ASSERT_TRUE(test::waitUntil(
        [] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.xfce.Xfconf"));
        },
        10000));
    Running panel(QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")}, env);
    ASSERT_TRUE(test::waitUntil(
        [] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.kde.StatusNotifierWatcher"));
        },
        20000))
        << "the panel's notification area never came up";

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect panelArea(0, screen.bottom() - panelSize + 1, screen.width(), panelSize);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return contrast(screenshot("0-panel").pixel(screen.width() - 10, panelArea.center().y()),
                            qRgb(0, 0, 0)) > 1.2;
        },
        10000))
        << "the panel is not drawn";
    const QRgb panelColour = screenshot("0-panel").pixel(screen.width() - 10, panelArea.center().y());

    QProcessEnvironment appEnv = env;
    appEnv.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ui.debug=true")); // clicks in the log
    Running app(program, {}, appEnv);
    ASSERT_TRUE(app.isRunning());
    ASSERT_TRUE(test::waitUntil([] { return !test::registeredStatusNotifierItems().isEmpty(); }, 10000))
        << "the item never registered";
    const QString service = test::registeredStatusNotifierItems().first().section(QLatin1Char('/'), 0, 0);
    EXPECT_EQ(itemToolTip(service), "Not keeping awake");

    // The owl appears on the dark panel, standing out from it.
    QRect owl;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            owl = standingOut(screenshot("1-item"), panelArea, panelColour);
            return owl.width() >= 10 && owl.height() >= 10;
        },
        10000))
        << "no owl on the panel";
    EXPECT_LE(owl.width(), panelSize);
    const QPoint item = owl.center();

    const qint64 pid = app.process.processId();
    // The walkthrough of a first launch carries the owl, also run from the build folder.
    EXPECT_TRUE(test::waitUntil([&] { return someWindowHasAnIcon(pid); }, 15000))
        << "a window without an icon";
    // The panel takes in the new item (its icon, tooltip and menu layout) before the first right click.
    test::spin(1000);

    // Right click: the panel draws our menu above the item.
    const QImage before = screenshot("4-before-menu");
    click(item, 3);
    QRect menu;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            menu = changed(before, screenshot("5-menu"), QRect(0, 0, screen.width(), panelArea.top()));
            return menu.height() > 60;
        },
        15000))
        << "no menu after a right click";
    EXPECT_GE(menu.bottom(), panelArea.top() - 4) << "the menu is not at the panel";
    EXPECT_TRUE(menu.left() <= item.x() + 8) << "the menu is not at the item";
    EXPECT_FALSE(popoverOf(pid).has_value());

    // Its first entry opens the popover next to the item: above the panel, over the item's column (no
    // click told the item's place yet, so the popover goes to the panel nearest the pointer). The pointer
    // rests on the entry until the menu highlights it, so the click meets a menu that tracks it.
    const QImage shown = screenshot("5-menu");
    const QPoint entry(menu.left() + menu.width() / 2, menu.top() + 14);
    const QRect entryRow(menu.left(), menu.top(), menu.width(), 28);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(entry.x()), QString::number(entry.y())});
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove_relative"), QStringLiteral("2"), QStringLiteral("0")});
    EXPECT_TRUE(test::waitUntil(
        [&] { return !changed(shown, screenshot("5-menu-hover"), entryRow).isEmpty(); }, 15000))
        << "the menu does not follow the pointer";
    click(entry + QPoint(2, 0), 1);
    std::optional<QRect> opened;
    ASSERT_TRUE(test::waitUntil([&] { return (opened = popoverOf(pid)).has_value(); }, 15000))
        << "the first entry did not open the popover";
    const QRect popover = *opened;
    screenshot("6-popover-from-menu");
    EXPECT_LE(popover.bottom(), panelArea.top() - 1);
    EXPECT_GE(popover.bottom(), panelArea.top() - 16) << "the popover floats above the panel";
    EXPECT_LE(popover.left(), item.x());
    EXPECT_GE(popover.right(), item.x());
    EXPECT_EQ(itemToolTip(service), "Not keeping awake") << "opening the popover must not toggle";

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(test::waitUntil([&] { return !popoverOf(pid).has_value(); }, 15000));

    // Left click: keep awake, and again: stop.
    click(item, 1);
    EXPECT_TRUE(
        test::waitUntil([&] { return itemToolTip(service) == "Keeping awake until stopped (Manual)"; }));
    screenshot("2-awake");
    click(item, 1);
    EXPECT_TRUE(test::waitUntil([&] { return itemToolTip(service) == "Not keeping awake"; }));

    // Middle click (past the moment in which a click on the item counts as the one that closed the
    // popover): the popover, above the bottom panel at the item.
    test::spin(400);
    click(item, 2);
    ASSERT_TRUE(test::waitUntil([&] { return popoverOf(pid).has_value(); }, 15000))
        << "middle click opened nothing";
    screenshot("7-middle-click");
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(test::waitUntil([&] { return !popoverOf(pid).has_value(); }, 15000));
}

} // namespace
