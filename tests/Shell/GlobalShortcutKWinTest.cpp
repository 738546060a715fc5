// SPDX-License-Identifier: MIT
// The real vellmora's global shortcut on KDE Plasma's Wayland session: Debian's KWin (kglobalaccel runs
// inside it), xdg-desktop-portal with only the KDE backend, and keys pressed into KWin through its
// fake-input protocol. The desktop binds the shortcut at the first launch (showing its own shortcut
// settings where the portal asks the user), pressing it toggles, and a relaunch finds it bound: it binds
// nothing anew, opens no window and still toggles.
#include "KWinSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using test::Bus;
using test::MockService;

namespace {

const QString program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
const QString vellmoractl = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmoractl");
const QString pressKeys = QStringLiteral(VELLMORA_BINARY_DIR "/tests/kwin-press-keys");

QString kdeBackend() {
    for (const char* path :
         {"/usr/libexec/xdg-desktop-portal-kde", "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"})
        if (QFile::exists(QString::fromLatin1(path))) return QString::fromLatin1(path);
    return {};
}

bool keepingAwake() {
    return test::runProgram(vellmoractl, {QStringLiteral("status")}).out == QStringLiteral("true\n");
}

// Ctrl+Alt+Super+W, the default shortcut, by evdev code.
bool pressDefaultShortcut() {
    return test::runProgram(pressKeys, {QStringLiteral("29"), QStringLiteral("56"), QStringLiteral("125"),
                                        QStringLiteral("17")})
               .exitCode == 0;
}

// No plasmashell runs, so the screen is black unless some program opened a window.
bool screenIsEmpty() {
    const QImage shot = test::kwinScreenshot();
    if (shot.isNull()) return false;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            if (qGray(shot.pixel(x, y)) > 8) return false;
    return true;
}

TEST(GlobalShortcutKWinTest, TheDesktopBindsTheShortcutPressingItTogglesAndARelaunchKeepsIt) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_EQ(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")) << "run under --kwin";
    ASSERT_FALSE(kdeBackend().isEmpty()) << "install xdg-desktop-portal-kde";
    ASSERT_TRUE(QFile::exists(pressKeys));
    MockService logind(QStringLiteral("logind"), Bus::System, QStringLiteral("org.freedesktop.login1"));
    ASSERT_TRUE(logind.isRunning());
    // The walkthrough has been seen, so vellmora itself opens no window.
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
    ASSERT_TRUE(QDir().mkpath(settings));
    QFile file(settings + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("vellmora_hasCompletedOnboarding"), true}}).toJson());
    file.close();

    // Installed as the package installs it: the portal's host registry (1.19 and later) takes the
    // application id only for an installed desktop entry whose program exists.
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/org.vellmora.Vellmora.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Vellmora\nExec=" + program.toUtf8() + "\n");
    entry.close();

    test::DesktopProgram backend(kdeBackend(), QStringLiteral("org.freedesktop.impl.portal.desktop.kde"),
                                 QStringLiteral("KDE"));
    test::PortalFrontend portal({QStringLiteral("kde")}, QStringLiteral("KDE"));
    ASSERT_TRUE(backend.running());
    ASSERT_TRUE(portal.running()) << portal.missing().join(u' ').toStdString();
    ASSERT_TRUE(test::waitUntil(screenIsEmpty, 10000)) << "the screen shows a window before the launch";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("hotkey.debug=true"));
    const QString bound = QStringLiteral("The desktop bound shortcut CTRL+ALT+LOGO+w as Meta+Ctrl+Alt+W");
    for (const char* launch : {"first launch", "relaunch"}) {
        SCOPED_TRACE(launch);
        test::RunningProgram app(program, env);
        ASSERT_TRUE(app.isRunning());
        ASSERT_TRUE(app.waitForLog(bound, 15000)) << app.stderrText().toStdString();
        EXPECT_FALSE(keepingAwake());
        ASSERT_TRUE(pressDefaultShortcut());
        EXPECT_TRUE(test::waitUntil(keepingAwake, 10000)) << app.stderrText().toStdString();
        ASSERT_TRUE(pressDefaultShortcut());
        EXPECT_TRUE(test::waitUntil([] { return !keepingAwake(); }, 10000));
        // A relaunch finds the shortcut bound and asks for no binding. The first launch binds with the
        // session where the portal passes the shortcuts on (1.16); from 1.17 it passes none at that step,
        // and the first launch asks once, for which KDE's portal opens its shortcut settings (a window of
        // the desktop's, which the user closes).
        const bool asked = app.stderrText().contains(QStringLiteral("Asking the desktop to bind"));
        if (QLatin1String(launch) == QLatin1String("relaunch")) {
            EXPECT_FALSE(asked);
        } else if (asked) {
            ASSERT_TRUE(test::waitUntil([] { return !screenIsEmpty(); }, 10000))
                << "the desktop showed nothing when asked to bind";
            ASSERT_TRUE(test::kwinCloseWindows());
            ASSERT_TRUE(test::waitUntil(screenIsEmpty, 10000)) << "the desktop's window stayed";
            continue;
        }
        EXPECT_TRUE(screenIsEmpty()) << "a launch opened a window";
    }
}

} // namespace
