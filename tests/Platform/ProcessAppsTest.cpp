// SPDX-License-Identifier: MIT
#include "Platform/ProcessApps.h"
#include "Platform/DesktopEntries.h"
#include "Platform/LaunchTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
const QString fixtures = QStringLiteral(VELLMORA_TEST_FIXTURES "/launchers");

QByteArray nulJoined(const QStringList& words) {
    QByteArray out;
    for (const QString& w : words)
        out += w.toUtf8() + '\0';
    return out;
}
} // namespace

TEST(LaunchTargetTest, WhatACommandLineRuns) {
    using K = LaunchTarget::Kind;
    struct Case {
        QStringList command;
        std::optional<LaunchTarget> target;
    };
    const QString sync = QStringLiteral("/opt/sync/sync.py");
    const Case cases[] = {
        {{"/usr/bin/gedit", "--new-window"}, LaunchTarget{K::program, "/usr/bin/gedit"}},
        // Shells: -e, -x, -o NAME are options; -c and -s take the program from elsewhere.
        {{"sh", "-e", "/opt/report/run.sh"}, LaunchTarget{K::script, "/opt/report/run.sh"}},
        {{"/bin/bash", "-ex", "/opt/report/run.sh"}, LaunchTarget{K::script, "/opt/report/run.sh"}},
        {{"dash", "-o", "errexit", "/opt/report/run.sh"}, LaunchTarget{K::script, "/opt/report/run.sh"}},
        {{"bash", "+o", "posix", "--rcfile", "/etc/rc", "run.sh"}, LaunchTarget{K::script, "run.sh"}},
        {{"bash", "--norc", "--", "-odd.sh"}, LaunchTarget{K::script, "-odd.sh"}},
        {{"sh", "-c", "/opt/report/run.sh"}, std::nullopt},
        {{"sh", "-ec", "exec foo"}, std::nullopt},
        {{"sh", "-s"}, std::nullopt},
        {{"sh"}, std::nullopt},
        // Python: -W and -X take a value, -E and -s are flags, -m names a module, -c is code.
        {{"python3", "-W", "ignore", sync}, LaunchTarget{K::script, sync}},
        {{"python3", "-Wignore", sync}, LaunchTarget{K::script, sync}},
        {{"python3.11", "-X", "dev", "-E", sync}, LaunchTarget{K::script, sync}},
        {{"python3", "-Es", sync}, LaunchTarget{K::script, sync}},
        {{"python3", "-uW", "error", sync}, LaunchTarget{K::script, sync}},
        {{"python3", "-m", "notes", "--open"}, LaunchTarget{K::pythonModule, "notes"}},
        {{"python3", "-Im", "tasks.app"}, LaunchTarget{K::pythonModule, "tasks.app"}},
        {{"python3", "-c", "import notes", sync}, std::nullopt},
        {{"python3", "-"}, std::nullopt},
        {{"python3", "%f"}, std::nullopt},
        {{"perl", "-I", "/opt/lib", "-Mstrict", "/opt/t/tool.pl"}, LaunchTarget{K::script, "/opt/t/tool.pl"}},
        {{"perl", "-e", "print 1"}, std::nullopt},
        {{"ruby", "-r", "json", "/opt/r/app.rb"}, LaunchTarget{K::script, "/opt/r/app.rb"}},
        {{"node", "--require", "ts-node/register", "/opt/n/main.js"},
         LaunchTarget{K::script, "/opt/n/main.js"}},
        {{"node", "--eval", "1"}, std::nullopt},
        {{"php", "-d", "memory_limit=1G", "-f", "/opt/p/app.php"}, LaunchTarget{K::script, "/opt/p/app.php"}},
        {{"wish", "-name", "Tk", "/opt/t/app.tcl"}, LaunchTarget{K::script, "/opt/t/app.tcl"}},
        // Java: the archive, the module or the main class; -cp takes a value.
        {{"java", "-jar", "/opt/alpha/alpha.jar"}, LaunchTarget{K::jar, "/opt/alpha/alpha.jar"}},
        {{"/usr/lib/jvm/java-17-openjdk-amd64/bin/java", "-Xmx2g", "-Dfile.encoding=UTF-8", "-jar",
          "/opt/beta/beta.jar", "--open"},
         LaunchTarget{K::jar, "/opt/beta/beta.jar"}},
        {{"java", "-cp", "/opt/ledger/lib/*", "com.example.ledger.Main"},
         LaunchTarget{K::javaClass, "com.example.ledger.Main"}},
        {{"java", "--module-path", "/opt/m", "-m", "org.m/org.m.Main"},
         LaunchTarget{K::javaModule, "org.m/org.m.Main"}},
        {{"java", "-version"}, std::nullopt},
        // Flatpak and snap: the application's id.
        {{"/usr/bin/flatpak", "run", "--branch=stable", "--arch=x86_64", "--command=telegram-desktop",
          "--file-forwarding", "org.telegram.desktop", "--", "@@u", "%u", "@@"},
         LaunchTarget{K::flatpak, "org.telegram.desktop"}},
        {{"flatpak", "--user", "run", "--arch", "x86_64", "app/org.mozilla.firefox/x86_64/stable"},
         LaunchTarget{K::flatpak, "org.mozilla.firefox"}},
        {{"flatpak", "update"}, std::nullopt},
        {{"snap", "run", "firefox"}, LaunchTarget{K::snap, "firefox"}},
        {{"/snap/bin/vlc", "--started-from-file"}, LaunchTarget{K::snap, "vlc"}},
        // env: past its options and assignments, what the program runs.
        {{"env", "-u", "DISPLAY", "LANG=de_DE.UTF-8", "fixture-viewer", "%F"},
         LaunchTarget{K::program, "fixture-viewer"}},
        {{"env", "GDK_BACKEND=x11", "python3", "-m", "tasks.app"},
         LaunchTarget{K::pythonModule, "tasks.app"}},
        {{"env", "-S", "python3 -E", sync}, LaunchTarget{K::script, sync}},
        {{"env", "A=1"}, std::nullopt},
        {{"busybox", "sh", "/opt/report/run.sh"}, LaunchTarget{K::script, "/opt/report/run.sh"}},
    };
    for (const Case& c : cases) {
        const auto target = LaunchTarget::of(c.command.first(), c.command.mid(1));
        EXPECT_EQ(target, c.target) << qPrintable(c.command.join(' '));
    }
    for (const char* launcher :
         {"java", "/usr/bin/flatpak", "snap", "env", "python3.11", "/usr/bin/dash", "/snap/bin/x"})
        EXPECT_TRUE(LaunchTarget::isLauncher(QString::fromUtf8(launcher))) << launcher;
    for (const char* program : {"/usr/bin/gedit", "javac-helper", "shotwell", "pythonista-viewer"})
        EXPECT_FALSE(LaunchTarget::isLauncher(QString::fromUtf8(program))) << program;
}

class ProcessAppsLauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(fixtures + QStringLiteral("/bin")) + ":" + oldPath);
    }
    void TearDown() override { qputenv("PATH", oldPath); }

    // A process of the user outside app units, as /proc shows it.
    void addProcess(int pid, const QString& exe, const QStringList& cmdline, const QString& cwd = "/") {
        const QString dir = proc.filePath(QString::number(pid));
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile cgroup(dir + QStringLiteral("/cgroup"));
        ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
        cgroup.write("0::/user.slice/user-1000.slice/session-2.scope\n");
        QFile args(dir + QStringLiteral("/cmdline"));
        ASSERT_TRUE(args.open(QIODevice::WriteOnly));
        args.write(nulJoined(cmdline));
        ASSERT_TRUE(QFile::link(exe, dir + QStringLiteral("/exe")));
        ASSERT_TRUE(QFile::link(cwd, dir + QStringLiteral("/cwd")));
    }

    QByteArray oldPath;
    QTemporaryDir proc;
};

// Real entries (Debian's Meld, JOSM and Python 3.11, Flatpak's and snapd's exported ones) and entries
// for the launchers each way they are written, against the processes they start. A launcher's own
// program never names an app: two java, flatpak or python entries never take each other's processes.
TEST_F(ProcessAppsLauncherTest, EachProcessIsTheAppItsArgumentsName) {
    const DesktopEntries entries({fixtures + QStringLiteral("/applications")});
    const QString java = QStringLiteral("/usr/lib/jvm/java-17-openjdk-amd64/bin/java");
    const QString python = QStringLiteral("/usr/bin/python3.11");
    const QString flatpak = QStringLiteral("/usr/bin/flatpak");
    const QString dash = QStringLiteral("/usr/bin/dash");
    const QString bin = QFileInfo(fixtures + QStringLiteral("/bin")).canonicalFilePath();
    struct Case {
        QString exe;
        QStringList cmdline;
        QString cwd;
        std::optional<QString> app;
    };
    const Case cases[] = {
        {java, {"java", "-jar", "/opt/alpha/alpha.jar", "/home/u/model.alp"}, "/", "alpha"},
        {java, {"java", "-Xmx1g", "-jar", "/opt/beta/beta.jar"}, "/", "beta"},
        {java, {"java", "-jar", "beta.jar"}, "/opt/beta", "beta"}, // relative to the process's folder
        {java, {"java", "-jar", "/opt/gamma/gamma.jar"}, "/", std::nullopt},
        {java, {"java", "-cp", "/opt/ledger/lib/*", "com.example.ledger.Main"}, "/", "com.example.Ledger"},
        {java, {"java", "-cp", "/opt/ledger/lib/*", "com.example.ledger.Export"}, "/", std::nullopt},
        {flatpak,
         {"/usr/bin/flatpak", "run", "--branch=stable", "--arch=x86_64", "--command=telegram-desktop",
          "--file-forwarding", "org.telegram.desktop", "--", "tg://resolve"},
         "/",
         "org.telegram.desktop"},
        {flatpak, {"flatpak", "run", "org.mozilla.firefox"}, "/", "org.mozilla.firefox"},
        {flatpak, {"flatpak", "run", "org.gnome.Maps"}, "/", std::nullopt},
        {QStringLiteral("/usr/bin/snap"), {"snap", "run", "firefox"}, "/", "firefox_firefox"},
        {QStringLiteral("/usr/bin/snap"), {"snap", "run", "vlc"}, "/", "vlc_vlc"},
        {python, {"python3", "-m", "notes"}, "/", "org.example.Notes"},
        {python, {"python3", "-m", "tasks.app"}, "/", "org.example.Tasks"},
        {python, {"python3", "-m", "pip", "install", "x"}, "/", std::nullopt},
        {python, {"python3", "-W", "ignore", "/opt/sync/sync.py", "--tray"}, "/", "org.example.Sync"},
        {python, {"python3", "-E", "/opt/plain/plain.py"}, "/", "org.example.Plain"},
        {python, {"python3", "-c", "print(1)", "/opt/plain/plain.py"}, "/", std::nullopt},
        {python, {"python3"}, "/", std::nullopt}, // python3.11.desktop is no one's app
        {python, {"/usr/bin/python3", bin + "/meld", "a.txt", "b.txt"}, "/", "org.gnome.Meld"},
        {dash, {"/bin/sh", bin + "/josm"}, "/", "org.openstreetmap.josm"},
        {dash, {"sh", "-e", "/opt/report/run.sh"}, "/", "org.example.Report"},
        {dash, {"sh", "-c", "/opt/report/run.sh"}, "/", std::nullopt},
        {bin + "/fixture-viewer", {"fixture-viewer", "photo.jpg"}, "/", "org.example.Viewer"},
    };
    int pid = 2000;
    for (const Case& c : cases)
        addProcess(pid++, c.exe, c.cmdline, c.cwd);
    const ProcessApps apps(proc.path(), &entries, ::getuid());
    pid = 2000;
    for (const Case& c : cases)
        EXPECT_EQ(apps.appForProcess(pid++), c.app) << qPrintable(c.cmdline.join(' '));
}

namespace {
// A process of /proc as a fixture: its stat line (name and start time), cgroup and program.
void writeProcess(const QString& dir, const QByteArray& name, qint64 startTicks, const QString& unit,
                  const QString& exe = {}) {
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile stat(dir + QStringLiteral("/stat"));
    ASSERT_TRUE(stat.open(QIODevice::WriteOnly));
    stat.write(QFileInfo(dir).fileName().toUtf8() + " (" + name +
               ") S 1 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " + QByteArray::number(startTicks) +
               " 1000 10\n");
    QFile cgroup(dir + QStringLiteral("/cgroup"));
    ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
    cgroup.write(unit.isEmpty()
                     ? QByteArray("0::/user.slice/user-1000.slice/session-2.scope\n")
                     : "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + unit.toUtf8() + "\n");
    if (!exe.isEmpty()) {
        ASSERT_TRUE(QFile::link(exe, dir + QStringLiteral("/exe")));
    }
}

qint64 ticksNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * ::sysconf(_SC_CLK_TCK);
}
} // namespace

// A rescan reads only the processes it has not seen (by pid and start time), forgets gone ones and
// tells the difference; a pid taken by a new process is read anew.
TEST(ProcessAppsScanTest, OnlyNewProcessesAreReadAndTheChangesTold) {
    QTemporaryDir proc;
    const DesktopEntries entries({});
    const auto at = [&](int pid) { return proc.filePath(QString::number(pid)); };
    writeProcess(at(10), "evince", 100, QStringLiteral("app-gnome-org.gnome.Evince-10.scope"));
    writeProcess(at(11), "Telegram", 120, QStringLiteral("app-flatpak-org.telegram.desktop@11.service"));
    writeProcess(at(12), "bash", 130, {});
    ProcessApps apps(proc.path(), &entries, ::getuid());

    auto changes = apps.scanChanges();
    EXPECT_EQ(changes.added, (QSet<QString>{"org.gnome.Evince", "org.telegram.desktop"}));
    EXPECT_TRUE(changes.removed.isEmpty());
    EXPECT_EQ(apps.lastScanReadCount(), 3);
    EXPECT_FALSE(apps.lastScanAllInAppUnits()) << "bash runs outside app units";

    changes = apps.scanChanges();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(apps.lastScanReadCount(), 0) << "nothing new: nothing read";

    // Telegram exits and a new process takes its pid (a new /proc folder, another start time); bash exits.
    ASSERT_TRUE(QDir().rename(at(11), proc.filePath(QStringLiteral("gone"))));
    writeProcess(at(11), "okular", 900, QStringLiteral("app-org.kde.okular-11.scope"));
    ASSERT_TRUE(QDir(proc.filePath(QStringLiteral("gone"))).removeRecursively());
    ASSERT_TRUE(QDir(at(12)).removeRecursively());
    changes = apps.scanChanges();
    EXPECT_EQ(changes.added, QSet<QString>{"org.kde.okular"});
    EXPECT_EQ(changes.removed, QSet<QString>{"org.telegram.desktop"});
    EXPECT_EQ(apps.lastScanReadCount(), 1);
    EXPECT_TRUE(apps.lastScanAllInAppUnits());
    EXPECT_EQ(apps.scan(), (QSet<QString>{"org.gnome.Evince", "org.kde.okular"}));

    // A unit reported gone is left out although /proc still lists its process.
    EXPECT_EQ(apps.scan(QStringLiteral("app-org.kde.okular-11.scope")), QSet<QString>{"org.gnome.Evince"});
}

// A process that started a moment ago may not have done its exec yet: it is read again next time.
TEST(ProcessAppsScanTest, AProcessYoungerThanASecondIsReadAgain) {
    QTemporaryDir proc;
    const DesktopEntries entries({});
    writeProcess(proc.filePath(QStringLiteral("20")), "sh", ticksNow(), {});
    ProcessApps apps(proc.path(), &entries, ::getuid());
    apps.scanChanges();
    apps.scanChanges();
    EXPECT_EQ(apps.lastScanReadCount(), 1);
}

// A desktop moves what it launched into the app's unit just after the start, a slow launcher seconds
// later: a process first read outside any unit counts as the unit's app once a recheck (asked when a
// unit appears) finds it there. Without one, a known process is not read again; nor is one that
// started long before.
TEST(ProcessAppsScanTest, AProcessMovedIntoAnAppUnitAfterItsFirstReadingIsRecheckedWhenAsked) {
    QTemporaryDir proc;
    const DesktopEntries entries({});
    const auto at = [&](int pid) { return proc.filePath(QString::number(pid)); };
    const qint64 secondsAgo5 = ticksNow() - 5 * ::sysconf(_SC_CLK_TCK);
    writeProcess(at(40), "evince", secondsAgo5, {});
    writeProcess(at(41), "bash", 110, {});
    writeProcess(at(42), "Telegram", secondsAgo5,
                 QStringLiteral("app-flatpak-org.telegram.desktop@42.service"));
    writeProcess(at(43), "okular", 130, {}); // long running, moved by hand: left as first read
    ProcessApps apps(proc.path(), &entries, ::getuid());
    EXPECT_EQ(apps.scan(), QSet<QString>{"org.telegram.desktop"});
    EXPECT_FALSE(apps.lastScanAllInAppUnits());

    ASSERT_TRUE(QFile::remove(at(40) + QStringLiteral("/cgroup")));
    writeProcess(at(40), "evince", secondsAgo5, QStringLiteral("app-gnome-org.gnome.Evince-40.scope"));
    ASSERT_TRUE(QFile::remove(at(42) + QStringLiteral("/cgroup")));
    writeProcess(at(42), "Telegram", secondsAgo5, {}); // a unit is never left for none: read once, kept
    ASSERT_TRUE(QFile::remove(at(43) + QStringLiteral("/cgroup")));
    writeProcess(at(43), "okular", 130, QStringLiteral("app-org.kde.okular-43.scope"));
    EXPECT_EQ(apps.scan(), QSet<QString>{"org.telegram.desktop"}) << "a known process is not read again";

    apps.recheckUnits();
    EXPECT_EQ(apps.scanChanges().added, QSet<QString>{"org.gnome.Evince"});
    EXPECT_EQ(apps.scan(), (QSet<QString>{"org.gnome.Evince", "org.telegram.desktop"}));
    EXPECT_EQ(apps.lastScanReadCount(), 0) << "a recheck reads only the cgroup";
    EXPECT_FALSE(apps.lastScanAllInAppUnits()) << "bash is still outside";
}

// Processes of other users never count, whatever they run.
TEST(ProcessAppsScanTest, OtherUsersProcessesDoNotCount) {
    QTemporaryDir proc;
    const DesktopEntries entries({});
    writeProcess(proc.filePath(QStringLiteral("30")), "evince", 100,
                 QStringLiteral("app-gnome-org.gnome.Evince-30.scope"));
    EXPECT_EQ(ProcessApps(proc.path(), &entries, ::getuid()).scan(), QSet<QString>{"org.gnome.Evince"});
    ProcessApps someoneElse(proc.path(), &entries, ::getuid() + 1);
    EXPECT_TRUE(someoneElse.scan().isEmpty());
    EXPECT_TRUE(someoneElse.lastScanAllInAppUnits()) << "another user's processes say nothing of ours";
    EXPECT_EQ(someoneElse.lastScanReadCount(), 0);
}
