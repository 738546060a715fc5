// SPDX-License-Identifier: MIT
// vellmora's and vellmoractl's command lines, run as a user runs them, on private buses and a display.
// Nothing owns Vellmora's name here; the bus may start a stand-in that only leaves a mark.
#include "Base/Version.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString vellmora = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora");
const QString vellmoractl = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmoractl");
const QString version = QString::fromLatin1(Version::number);

using test::ProgramRun;

ProgramRun run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    return test::runProgram(program, args, env, 20000);
}

// Whether a bus daemon was ever started through this display: libdbus's X11 autolaunch interns this
// atom for the address it publishes.
bool anyBusAutolaunched() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_DBUS_SESSION_BUS_ADDRESS")});
    xprop.waitForFinished(5000);
    return !QString::fromUtf8(xprop.readAllStandardOutput()).contains(QLatin1String("no such atom"));
}

} // namespace

TEST(CommandLineX11Test, HelpVersionNotRunningBadOptionsAndNoBus) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    // The bus could start Vellmora on a call; its stand-in only leaves a mark.
    const QString serviceDir = qEnvironmentVariable("VELLMORA_TEST_SERVICE_DIR");
    ASSERT_FALSE(serviceDir.isEmpty()) << "run under run-with-services --service-dir";
    QTemporaryDir scratch;
    const QString mark = scratch.filePath(QStringLiteral("started"));
    {
        QFile file(serviceDir + QStringLiteral("/org.vellmora.Vellmora.service"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[D-BUS Service]\nName=org.vellmora.Vellmora\nExec=/usr/bin/touch " + mark.toUtf8() +
                   "\n");
    }
    // A runtime folder whose "bus" is this session bus, and one with none.
    const QString busSocket =
        qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").section(u'=', 1).section(u',', 0, 0);
    ASSERT_TRUE(QFile::link(busSocket, scratch.filePath(QStringLiteral("bus"))));
    QTemporaryDir emptyRuntime;

    const QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment fromRuntimeDir = session;
    fromRuntimeDir.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    fromRuntimeDir.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
    QProcessEnvironment noBus = fromRuntimeDir;
    noBus.insert(QStringLiteral("XDG_RUNTIME_DIR"), emptyRuntime.path());
    // An address that would have libdbus start a bus daemon counts as none; beside a real one it is skipped.
    QProcessEnvironment autolaunchOnly = noBus;
    autolaunchOnly.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("autolaunch:"));
    QProcessEnvironment autolaunchFirst = session;
    autolaunchFirst.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("autolaunch:;") +
                               session.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));

    struct Case {
        const char* name;
        const QString& program;
        QStringList args;
        const QProcessEnvironment& env;
        int exitCode;
        QString out;     // exact, or with a trailing "…" its start
        const char* err; // a part of standard error; "" means none at all
    };
    const QString ellipsis = QStringLiteral("…");
    const Case cases[] = {
        {"ctl help", vellmoractl, {"--help"}, session, 0, "Usage: vellmoractl COMMAND [OPTIONS]\n…", ""},
        {"ctl start help",
         vellmoractl,
         {"start", "--help"},
         noBus,
         0,
         "Usage: vellmoractl COMMAND [OPTIONS]\n…",
         ""},
        {"ctl start option help",
         vellmoractl,
         {"start", "--mode", "system", "-h"},
         noBus,
         0,
         "Usage: vellmoractl…",
         ""},
        {"ctl stop help", vellmoractl, {"stop", "--help"}, noBus, 0, "Usage: vellmoractl…", ""},
        {"ctl status help", vellmoractl, {"status", "-h"}, noBus, 0, "Usage: vellmoractl…", ""},
        {"ctl version", vellmoractl, {"--version"}, session, 0, "vellmoractl " + version + "\n", ""},
        {"ctl status, not running", vellmoractl, {"status"}, session, 0, "false\n", ""},
        {"ctl stop, not running", vellmoractl, {"stop"}, session, 0, "", ""},
        {"ctl status, bus from the runtime folder",
         vellmoractl,
         {"status"},
         fromRuntimeDir,
         0,
         "false\n",
         ""},
        {"ctl bad option", vellmoractl, {"--frobnicate"}, session, 2, "", "Usage: vellmoractl"},
        {"ctl bad command", vellmoractl, {"pause"}, session, 2, "", "Usage: vellmoractl"},
        {"ctl no bus", vellmoractl, {"status"}, noBus, 3, "", "no session bus"},
        {"ctl no bus, start", vellmoractl, {"start"}, noBus, 3, "", "no session bus"},
        {"ctl autolaunch only", vellmoractl, {"status"}, autolaunchOnly, 3, "", "names only autolaunch:"},
        {"ctl autolaunch only, start", vellmoractl, {"start"}, autolaunchOnly, 3, "", "no session bus"},
        {"ctl autolaunch, then the bus", vellmoractl, {"status"}, autolaunchFirst, 0, "false\n", ""},
        {"app help", vellmora, {"--help"}, session, 0, "Usage: vellmora [OPTION]\n…", ""},
        {"app version", vellmora, {"--version"}, session, 0, "vellmora " + version + "\n", ""},
        {"app bad option", vellmora, {"--frobnicate"}, session, 2, "", "Usage: vellmora [OPTION]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.program, c.args, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.out.endsWith(ellipsis))
            EXPECT_TRUE(r.out.startsWith(c.out.chopped(1))) << r.out.toStdString();
        else
            EXPECT_EQ(r.out, c.out);
        if (*c.err)
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
        else
            EXPECT_EQ(r.err, QString());
    }
    // Asking and stopping never started Vellmora, and no bus daemon was started through the display.
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_FALSE(anyBusAutolaunched());
    QFile::remove(serviceDir + QStringLiteral("/org.vellmora.Vellmora.service"));
}
