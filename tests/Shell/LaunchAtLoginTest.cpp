// SPDX-License-Identifier: MIT
#include "Shell/LaunchAtLogin.h"

#include "Platform/AutostartEntry.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Flips the login autostart switch inside config directories of the fixture's own and checks two
// witnesses of the result: the reported status and the desktop file that entryPath() names. The
// switch is reached through the free functions and, in the last test, through the AutostartAccess
// that systemAutostart() returns. Tests begin with no entry in that root, so a status of enabled
// can only come from the change just made.
class LaunchAtLoginTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no switch is flipped without a
    // valid root.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString entryPath() const { return root.filePath("config/autostart/org.vellmora.Vellmora.desktop"); }

    test::ConfigDirs root;
};
} // namespace

TEST_F(LaunchAtLoginTest, TheSwitchRegistersTheRunningProgram) {
    EXPECT_EQ(launchAtLoginStatus(), AutostartStatus::notRegistered);
    setLaunchAtLogin(true);
    EXPECT_EQ(launchAtLoginStatus(), AutostartStatus::enabled);

    QFile file(entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // The newlines on both sides pin the whole line: extra arguments after the program or a
    // TryExec= line would not match.
    EXPECT_TRUE(file.readAll().contains("\nExec=" + AutostartEntry::execValue({program}).toUtf8() + "\n"));

    setLaunchAtLogin(false);
    EXPECT_EQ(launchAtLoginStatus(), AutostartStatus::notRegistered);
    EXPECT_FALSE(QFile::exists(entryPath()));
}

TEST_F(LaunchAtLoginTest, AFailedChangeIsLoggedAndNothingElse) {
    // A config home that is a file cannot hold the autostart folder.
    QFile blocker(root.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    test::LogCapture log;
    setLaunchAtLogin(true);
    EXPECT_EQ(
        log.countContaining(QStringLiteral("app"), QStringLiteral("Could not change the autostart entry: ")),
        1);
    EXPECT_EQ(launchAtLoginStatus(), AutostartStatus::notRegistered);
}

TEST_F(LaunchAtLoginTest, TheWindowsGetTheRealRegistration) {
    const AutostartAccess access = systemAutostart();
    access.setLaunchAtLogin(true);
    EXPECT_EQ(access.status(), AutostartStatus::enabled);
    EXPECT_TRUE(QFile::exists(entryPath()));
    access.setLaunchAtLogin(false);
    EXPECT_EQ(access.status(), AutostartStatus::notRegistered);

    // Left as it is, the access touches nothing.
    const AutostartAccess inert;
    inert.setLaunchAtLogin(true);
    EXPECT_EQ(inert.status(), AutostartStatus::notRegistered);
    EXPECT_FALSE(QFile::exists(entryPath()));
}
