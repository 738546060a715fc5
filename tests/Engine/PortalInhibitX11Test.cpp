// SPDX-License-Identifier: MIT
// The desktop's lock through Debian's own xdg-desktop-portal with its GTK backend, which keeps the
// screen on through the ScreenSaver service where no gnome-session runs and refuses to inhibit suspend.
#include "Engine/SystemPowerAssertions.h"
#include "Platform/PowerInhibitor.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using test::Bus;
using test::MockService;

namespace {

// Drives the inhibitor against the real portal frontend and GTK backend, with logind and the
// ScreenSaver service mocked. A lock asked for through the provider goes to logind and to the
// portal; what the portal grants shows up as an entry in the ScreenSaver mock's list, and what it
// refuses as a warning in the captured log. The tests compare both with what the inhibitor itself
// reports holding.
int screenSaverLocks(const MockService& ss) {
    const auto held =
        test::sessionInhibitors(ss, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver");
    // Returning -1 keeps a list that could not be read apart from an empty one, so a wait for 0
    // cannot pass by mistake.
    return held ? int(held->size()) : -1;
}

int warnings(const test::LogCapture& log, const QString& fragment) {
    int n = 0;
    for (const auto& line : log.lines())
        if (line.type == QtWarningMsg && line.category == "power" && line.message.contains(fragment)) ++n;
    return n;
}

// Member order matters: the services, backend and frontend are built before the inhibitor that
// uses them, the log capture starts before it can warn, and destruction runs in reverse. SetUp
// runs after all of them are constructed, so a missing program is reported there by name.
struct PortalInhibitX11Test : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        ASSERT_TRUE(QFile::exists(backendProgram)) << "install xdg-desktop-portal-gtk";
        ASSERT_TRUE(QFile::exists(test::PortalFrontend::programPath)) << "install xdg-desktop-portal";
        ASSERT_TRUE(screenSaver.isRunning());
        ASSERT_TRUE(backend.running());
        ASSERT_TRUE(frontend.running()) << frontend.missing().join(u' ').toStdString();
    }
    static inline const QString backendProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk");
    MockService logind{"logind", Bus::System, "org.freedesktop.login1"};
    MockService screenSaver{test::templatePath("screensaver"), Bus::Session, "org.freedesktop.ScreenSaver"};
    test::DesktopProgram backend{backendProgram, QStringLiteral("org.freedesktop.impl.portal.desktop.gtk")};
    test::PortalFrontend frontend{{QStringLiteral("gtk")}}; // only the GTK backend, whatever is installed
    test::LogCapture log;
    PowerInhibitor inhibitor{QDBusConnection::systemBus(), QDBusConnection::sessionBus()};
    SystemPowerAssertions provider{inhibitor};
};

} // namespace

TEST_F(PortalInhibitX11Test, DisplayModeKeepsTheScreenOnThroughThePortalAfterItsRefusalIsLogged) {
    const auto id = provider.create(PowerSession::Mode::display, "Vellmora: Manual");
    ASSERT_TRUE(id);
    // The entry appears only after the combined request has been refused and the idle part asked
    // for alone, hence the long wait.
    ASSERT_TRUE(test::waitUntil([&] { return screenSaverLocks(screenSaver) == 1; }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return inhibitor.isSettled(); }));
    const auto held = inhibitor.holding(*id);
    EXPECT_EQ(held->desktopLock, PowerInhibitor::Service::portal);
    EXPECT_TRUE(held->displayLock);
    EXPECT_TRUE(held->sleepLock);
    // Suspend and idle together were refused first, and that is a warning.
    EXPECT_EQ(warnings(log, "Could not take the idle and suspend inhibitor lock from the desktop portal: "
                            "org.freedesktop.portal.Request.Response"),
              1);

    provider.release(*id);
    // The release also has to travel through the portal and backend, so the list empties some time
    // after the call returns.
    EXPECT_TRUE(test::waitUntil([&] { return screenSaverLocks(screenSaver) == 0; }, 10000));
}

TEST_F(PortalInhibitX11Test, ARefusedSuspendLockIsAWarningAndLeavesLogindsLockAlone) {
    const auto id = provider.create(PowerSession::Mode::system, "Vellmora: Manual");
    // This warning marks the end of the refused attempt; checking the locks sooner could pass
    // before the portal had answered.
    ASSERT_TRUE(test::waitUntil([&] { return warnings(log, "Only logind's lock is held") == 1; }, 10000));
    EXPECT_EQ(warnings(log, "Could not take the suspend inhibitor lock from the desktop portal: "
                            "org.freedesktop.portal.Request.Response"),
              1);
    const auto held = inhibitor.holding(*id);
    EXPECT_TRUE(held->sleepLock);
    EXPECT_FALSE(held->desktopLock);
    // System mode has no idle part to fall back on, so the screen must not be kept on.
    EXPECT_EQ(screenSaverLocks(screenSaver), 0);
    provider.release(*id);
}
