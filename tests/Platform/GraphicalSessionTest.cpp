// SPDX-License-Identifier: MIT
#include "Platform/GraphicalSession.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <vector>

namespace {

// These tests check how GraphicalSession decides, from an environment and a command line, whether
// a display can be reached and whether the session is Wayland. Each table row builds its
// environment from nothing with this helper, so the variables of the machine running the tests
// can't affect the answer. One further test starts the real application without a display and
// checks its exit code and output.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    QProcessEnvironment env;
    for (const auto& [key, value] : values)
        env.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    return env;
}

} // namespace

TEST(GraphicalSessionTest, ADisplayIsNeededOnlyByThePlatformsThatUseOne) {
    struct Case {
        QProcessEnvironment env;
        QStringList arguments;
        bool available;
    };
    // The first argument is the program's own name, as in argv, so this stands for a command line
    // without options.
    const QStringList none{QStringLiteral("vellmora")};
    // An empty variable counts as unset. A platform name narrows the choice: xcb needs DISPLAY,
    // and wayland needs WAYLAND_DISPLAY. In a list such as wayland;xcb one usable platform is
    // enough, and text after a colon, as in xcb:nograb, doesn't affect the match. The command-line
    // option beats QT_QPA_PLATFORM in both directions, and a trailing -platform without a value
    // selects nothing.
    const std::vector<Case> cases{
        {environment({}), none, false},
        {environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), none, false},
        {environment({{"DISPLAY", ":0"}}), none, true},
        {environment({{"WAYLAND_DISPLAY", "wayland-0"}}), none, true},
        {environment({{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}), none, false},
        {environment({{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}), none, false},
        {environment({{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", "w"}}), none, true},
        {environment({{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}), none, true},
        {environment({{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":1"}}), none, true},
        {environment({{"QT_QPA_PLATFORM", "offscreen"}}), none, true},
        {environment({{"QT_QPA_PLATFORM", "xcb"}}), {"vellmora", "-platform", "offscreen"}, true},
        {environment({}), {"vellmora", "--platform", "minimal"}, true},
        {environment({{"QT_QPA_PLATFORM", "offscreen"}}), {"vellmora", "-platform", "xcb"}, false},
        {environment({}), {"vellmora", "-platform"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicalSession::isAvailable(c.env, c.arguments), c.available)
            << c.env.toStringList().join(QLatin1Char(' ')).toStdString() << " | "
            << c.arguments.join(QLatin1Char(' ')).toStdString();
}

// The real program with no display says so in one line and fails, instead of Qt's abort.
TEST(GraphicalSessionTest, TheApplicationWithoutADisplayExplainsAndFails) {
    // Starts from the real environment so that the program still finds what it needs to run.
    // QT_QPA_PLATFORM must go too, since a value like offscreen would make a display unnecessary.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(key));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(VELLMORA_APP), {});
    ASSERT_TRUE(app.waitForFinished(30000)) << app.errorString().toStdString();
    // An abort would show up as CrashExit, so this separates a deliberate exit from a crash.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    // Compares all of standard error, so any additional warning printed before the exit fails the
    // test.
    EXPECT_EQ(app.readAllStandardError(), QByteArray(GraphicalSession::missingMessage) + '\n');
    EXPECT_TRUE(app.readAllStandardOutput().isEmpty());
}

TEST(GraphicalSessionTest, EitherTheWaylandDisplayOrTheSessionTypeMakesAWaylandSession) {
    // DISPLAY is set in every row because it doesn't settle the matter: it can be present in a
    // Wayland session as well.
    const std::vector<std::pair<QProcessEnvironment, bool>> cases{
        {environment({{"DISPLAY", ":0"}}), false},
        {environment({{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}), false},
        {environment({{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}), true},
        {environment({{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}), true},
    };
    for (const auto& [env, wayland] : cases)
        EXPECT_EQ(GraphicalSession::isWayland(env), wayland) << env.toStringList().join(' ').toStdString();
}
