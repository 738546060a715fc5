// SPDX-License-Identifier: MIT
// The warning as Debian's dunst draws it on X11 after a prefix install: the icon is in the prefix's
// hicolor folder, which holds no index.theme, so dunst finds nothing by the icon's name; the owl shows
// all the same, as it travels with the notification. The picture is left as NotificationOwlX11Test.png.
#include "Shell/UserNotifier.h"
#include "Style/Theme.h"

#include "TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// A dunst in the top right corner, its icon on the left at up to 48 pixels.
const char* dunstrc = R"([global]
    origin = top-right
    offset = 20x40
    width = 360
    icon_position = left
    min_icon_size = 32
    max_icon_size = 48
    frame_width = 0
    background = "#ffffff"
    foreground = "#202020"
[urgency_low]
    background = "#ffffff"
[urgency_normal]
    background = "#ffffff"
[urgency_critical]
    background = "#ffffff"
    timeout = 0
)";

} // namespace

TEST(NotificationOwlX11Test, TheWarningShowsTheOwlAfterAPrefixInstall) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    // The prefix install's icon, without the theme index a server looks names up by.
    const QString hicolor = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons/hicolor");
    ASSERT_TRUE(QDir().mkpath(hicolor + QStringLiteral("/48x48/apps")));
    ASSERT_TRUE(QImage(48, 48, QImage::Format_ARGB32)
                    .save(hicolor + QStringLiteral("/48x48/apps/org.vellmora.Vellmora.png")));
    ASSERT_FALSE(QFile::exists(hicolor + QStringLiteral("/index.theme")));
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/dunst");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile rc(config + QStringLiteral("/dunstrc"));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write(dunstrc);
    rc.close();

    QProcess dunst;
    dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dunst.start(QStringLiteral("dunst"), {QStringLiteral("-config"), rc.fileName()});
    ASSERT_TRUE(dunst.waitForStarted(5000))
        << "dunst is missing; install the packages in scripts/packages.txt";
    ASSERT_TRUE(test::waitUntil([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications"));
    }));

    UserNotifier notifier;
    notifier.registerCategories();
    notifier.postBatteryStop(9);

    // The owl's amber, in the icon's place at the left of the notification.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect iconArea(screen.right() - 20 - 360, 40, 90, 90);
    const QColor amber = Theme::accent(Appearance::dark);
    int owlPixels = 0;
    QImage shot;
    const bool shown = test::waitUntil(
        [&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
            owlPixels = 0;
            for (int y = iconArea.top(); y <= iconArea.bottom(); ++y)
                for (int x = iconArea.left(); x <= iconArea.right(); ++x) {
                    const QColor c = QColor::fromRgb(shot.pixel(x, y));
                    if (std::abs(c.red() - amber.red()) < 40 && std::abs(c.green() - amber.green()) < 40 &&
                        std::abs(c.blue() - amber.blue()) < 40)
                        ++owlPixels;
                }
            return owlPixels > 40;
        },
        8000);
    shot.save(QStringLiteral("NotificationOwlX11Test.png"));
    EXPECT_TRUE(shown) << owlPixels << " amber pixels where the icon goes";
    dunst.terminate();
    dunst.waitForFinished(3000);
}
