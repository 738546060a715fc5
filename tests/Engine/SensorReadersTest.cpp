// SPDX-License-Identifier: MIT
#include "Engine/PowerSourceMonitor.h"
#include "Platform/AppUnit.h"
#include "Platform/DesktopEntries.h"
#include "Platform/DrmConnectors.h"
#include "Platform/NetDev.h"
#include "Platform/PowerSupplySysfs.h"
#include "Platform/ProcStat.h"
#include "Platform/ProcessApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// The macro must expand to a string literal, because it is joined to "/sensors" at compile time.
// The tests below add subfolders such as /proc, /net or /apps to this root.
const QString fixtures = QStringLiteral(VELLMORA_TEST_FIXTURES "/sensors");
}

TEST(ProcStatTest, ParsesTheCpuLineAndRejectsWhatDoesNotParse) {
    // An empty expected value means parse must refuse the text as a whole; no partly filled result
    // is accepted.
    struct Case {
        const char* text;
        std::optional<ProcStat> expected;
    };
    // The first row has ten counters and a cpu0 line after it, but just the first eight counters
    // end up in the result. In the four-column row the members left out of the braces take their
    // defaults, so parse has to leave absent columns at those same values. 18446744073709551615 is
    // the largest unsigned 64-bit number and must still fit.
    const Case cases[] = {
        {"cpu  4705 356 584 3699 23 23 0 7 0 0\ncpu0 1 2 3 4\n",
         ProcStat{4705, 356, 584, 3699, 23, 23, 0, 7}},
        {"cpu 1 2 3 4\n", ProcStat{1, 2, 3, 4}}, // an old kernel: four columns
        {"cpu  18446744073709551615 0 0 1", ProcStat{18446744073709551615ull, 0, 0, 1}},
        {"cpu  1 2 3\n", std::nullopt},                         // too few counters
        {"cpu  1 2 x 4\n", std::nullopt},                       // not a number
        {"cpu  1 2 -3 4\n", std::nullopt},                      // negative
        {"cpu  1 2 3 99999999999999999999999\n", std::nullopt}, // overflow
        {"cpu0 1 2 3 4\n", std::nullopt},                       // not the host line
        {"intr 1 2 3 4\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ProcStat::parse(c.text);
        // This has to be an ASSERT: the lines below dereference c.expected whenever parsed has a
        // value, so going on after a mismatch would read an empty optional.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->user, c.expected->user) << c.text;
            EXPECT_EQ(parsed->nice, c.expected->nice) << c.text;
            EXPECT_EQ(parsed->system, c.expected->system) << c.text;
            EXPECT_EQ(parsed->idle, c.expected->idle) << c.text;
            EXPECT_EQ(parsed->iowait, c.expected->iowait) << c.text;
            EXPECT_EQ(parsed->steal, c.expected->steal) << c.text;
        }
    }
    // read takes the root of a proc tree, not the path of the stat file, and reports a missing
    // tree as an empty result. Called without an argument, as below, it uses the running system,
    // whose counters keep changing, so just the presence of a value is checked.
    EXPECT_TRUE(ProcStat::read(fixtures + QStringLiteral("/proc")).has_value());
    EXPECT_FALSE(ProcStat::read(fixtures + QStringLiteral("/missing")).has_value());
    EXPECT_TRUE(ProcStat::read().has_value()); // the real file
}

TEST(NetDevTest, ParsesInterfaceLinesAndSkipsBrokenOnes) {
    // Of the numbers after the colon, the first is the received byte count and the ninth the sent
    // one: eth0 gives 1000 and 2000. The two header lines and the three bad lines are dropped one
    // by one without ending the parse, so eight lines leave three entries in file order.
    const char* text = "Inter-|   Receive    |  Transmit\n"
                       " face |bytes    packets|bytes    packets\n"
                       "  eth0: 1000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n"
                       "wlan0:5 1 0 0 0 0 0 0 7 1 0 0 0 0 0 0\n"         // no blank after the colon
                       " bad0: 1000 10 0 0\n"                            // too few columns
                       " bad1: 10 x 0 0 0 0 0 0 20 0 0 0 0 0 0 0\n"      // not a number
                       " bad2 1000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n" // no colon
                       " big0: 18446744073709551615 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0"; // 64-bit, no line end
    const auto parsed = NetDev::parse(text);
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[0].name, QStringLiteral("eth0"));
    EXPECT_EQ(parsed[0].received, 1000u);
    EXPECT_EQ(parsed[0].sent, 2000u);
    EXPECT_EQ(parsed[1].name, QStringLiteral("wlan0"));
    EXPECT_EQ(parsed[1].sent, 7u);
    EXPECT_EQ(parsed[2].received, 18446744073709551615ull);
    EXPECT_TRUE(NetDev::parse("").empty());
}

TEST(NetDevTest, InterfaceFactsComeFromSysfs) {
    const QString sys = fixtures + QStringLiteral("/net");
    struct Case {
        const char* name;
        bool up;
        bool isVirtual;
    };
    // An interface without a sysfs entry, such as gone0, reads as down and virtual. The last row
    // holds a name with path parts in it: it must get the same answer as a missing interface, not
    // the facts of whatever folder the path leads to.
    const Case cases[] = {{"eth0", true, false},
                          {"wlan0", true, false},
                          {"lo", true, true},
                          {"docker0", true, true},
                          {"enp3s0", false, false},
                          {"gone0", false, true},
                          {"../../devices/pci0000:00/0000:00:1f.6/net/eth0", false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(NetDev::isUp(sys, QString::fromUtf8(c.name)), c.up) << c.name;
        EXPECT_EQ(NetDev::isVirtual(sys, QString::fromUtf8(c.name)), c.isVirtual) << c.name;
    }
}

TEST(AppUnitTest, ApplicationIdsOfUnitNames) {
    struct Case {
        const char* unit;
        // Empty when the unit does not belong to an application; the launcher of such a row is
        // then not compared.
        std::optional<QString> id;
        QString launcher;
    };
    // A scope ends in a dash and a random part, a service in an at sign and a random part or in
    // nothing. What remains is an optional launcher, a dash and the id. Escapes may be decoded
    // only after the split at the dashes: app-gnome-firefox\x2desr-4242.scope gives gnome and
    // firefox\x2desr, and only then firefox-esr. Decoded bytes are read together as UTF-8, so
    // \xc3\xa9 becomes one letter.
    const Case cases[] = {
        {"app-gnome-org.gnome.Evince-12345.scope", QStringLiteral("org.gnome.Evince"),
         QStringLiteral("gnome")},
        {"app-org.gnome.Evince-12345.scope", QStringLiteral("org.gnome.Evince"), QString()},
        {"app-flatpak-org.telegram.desktop@12345.service", QStringLiteral("org.telegram.desktop"),
         QStringLiteral("flatpak")},
        {"app-KDE-org.kde.okular@0d3f.service", QStringLiteral("org.kde.okular"), QStringLiteral("KDE")},
        {"app-org.kde.konsole.service", QStringLiteral("org.kde.konsole"), QString()},
        {"app-gnome-firefox\\x2desr-4242.scope", QStringLiteral("firefox-esr"), QStringLiteral("gnome")},
        {"app-gnome-caf\\xc3\\xa9-1.scope", QString::fromUtf8("café"), QStringLiteral("gnome")},
        {"app-gnome-odd\\xZZ-1.scope", QStringLiteral("odd\\xZZ"),
         QStringLiteral("gnome")}, // kept as written
        {"app-gnome-short\\x4-1.scope", QStringLiteral("short\\x4"), QStringLiteral("gnome")},
        {"app-gnome-trail\\-1.scope", QStringLiteral("trail\\"), QStringLiteral("gnome")},
        {"app-gnome-nul\\x00x-1.scope", std::nullopt, QString()}, // a NUL
        {"app-gnome-bell\\x07-1.scope", std::nullopt, QString()}, // a control character
        {"app-gnome--1.scope", std::nullopt, QString()},          // empty id
        {"app-12345.scope", std::nullopt, QString()},             // nothing before the random part
        {"app-gnome-org.gnome.Terminal.slice", std::nullopt, QString()},
        // The scopes snap run makes: the id is the entry snapd installs, <snap>_<app>.
        {"snap.firefox.firefox-54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope", QStringLiteral("firefox_firefox"),
         QStringLiteral("snap")},
        {"snap.firefox.firefox.54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope", QStringLiteral("firefox_firefox"),
         QStringLiteral("snap")}, // the older form
        {"snap.code.url-handler-0f1e2d3c-4b5a-6978-8a9b-acbdcedf0011.scope",
         QStringLiteral("code_url-handler"), QStringLiteral("snap")},
        {"snap.firefox_esr.firefox-54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope",
         QStringLiteral("firefox+esr_firefox"), QStringLiteral("snap")}, // a parallel instance
        {"snap.lxd.hook.configure-54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope", std::nullopt, QString()},
        {"snap.lxd.daemon.service", std::nullopt, QString()},
        {"snap.firefox-54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope", std::nullopt, QString()}, // no app
        {"snap.firefox.firefox-12345.scope", std::nullopt, QString()},                        // no uuid
        {"snap.firefox.firefox-54b38acc-3ba2-4c6d-b284-7ac07e1159eZ.scope", std::nullopt, QString()},
        {"snap.scope", std::nullopt, QString()},
        {"vte-spawn-8c1a.scope", std::nullopt, QString()},
        {"session-2.scope", std::nullopt, QString()},
        {"app.slice", std::nullopt, QString()},
        {"", std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        const auto unit = AppUnit::parse(QString::fromUtf8(c.unit));
        // Guards the dereference of c.id below.
        ASSERT_EQ(unit.has_value(), c.id.has_value()) << c.unit;
        if (unit) {
            EXPECT_EQ(unit->applicationId, *c.id) << c.unit;
            EXPECT_EQ(unit->launcher, c.launcher) << c.unit;
        }
    }
}

TEST(AppUnitTest, TheInnermostAppUnitOfACgroupFile) {
    struct Case {
        const char* text;
        std::optional<QString> unit;
    };
    // In the second row both a slice and a scope below it start with "app-"; the scope is the
    // deeper one and wins, although the path goes on to a plain folder. In the third row two
    // hierarchies disagree, and the unit of the "0::" line, the unified hierarchy, is the answer.
    // Text that does not parse gives no unit, just like a path without an app unit.
    const Case cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Evince-1.scope\n",
         QStringLiteral("app-gnome-org.gnome.Evince-1.scope")},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Terminal.slice/"
         "app-org.gnome.Terminal-9.scope/sub\n",
         QStringLiteral("app-org.gnome.Terminal-9.scope")},
        {"1:name=systemd:/user.slice/app-a-1.scope\n0::/user.slice/app-b-2.scope\n",
         QStringLiteral("app-b-2.scope")},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "snap.firefox.firefox-54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope\n",
         QStringLiteral("snap.firefox.firefox-54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope")},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        {"garbage without colons", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppUnit::unitOfCgroup(c.text), c.unit) << c.text;
}

TEST(DesktopEntriesTest, ProgramsOfExecLines) {
    struct Case {
        const char* exec;
        const char* program;
    };
    // The program is the first word, with quotes removed and a leading env skipped together with
    // its options and assignments. For "env -u X LANG=C editor" the option takes X as its operand,
    // LANG=C is an assignment, and editor is left. When nothing follows env, the result is an
    // empty string.
    const Case cases[] = {{"firefox %u", "firefox"},
                          {"/usr/bin/gedit --new-window %U", "/usr/bin/gedit"},
                          {"env LANG=C FOO=1 editor %F", "editor"},
                          {"env -u X LANG=C editor", "editor"},
                          {"\"/opt/My App/app\" %f", "/opt/My App/app"},
                          {"env", ""},
                          {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntries::program(QString::fromUtf8(c.exec)), QString::fromUtf8(c.program)) << c.exec;
}

// Puts the fixture bin folder in front of PATH while a test runs, so that bare program names in
// Exec lines can resolve to the fixture programs whatever the host has installed.
class ProcessAppsTest : public ::testing::Test {
  protected:
    // Runs before the test body, so the DesktopEntries built there already see the changed PATH.
    // The old value stays behind the fixture folder, which keeps the host's programs reachable.
    void SetUp() override {
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(fixtures + QStringLiteral("/bin")) + ":" + oldPath);
    }
    // The environment belongs to the whole process; without this, later tests in the same run
    // would inherit the fixture folder, and one more copy of it per test.
    void TearDown() override { qputenv("PATH", oldPath); }
    // Kept as raw bytes, so the value goes back exactly as it came, whatever its encoding.
    QByteArray oldPath;
};

TEST_F(ProcessAppsTest, EveryRuleNamesItsApplication) {
    const DesktopEntries entries({fixtures + QStringLiteral("/apps")});
    EXPECT_TRUE(entries.contains(QStringLiteral("org.example.Editor")));
    EXPECT_TRUE(entries.contains(QStringLiteral("org.example.Broken"))); // malformed, but present
    // The window class differs from the entry's id, so a plain comparison with the id could not
    // find this match.
    EXPECT_EQ(entries.idForWindowClass(QStringLiteral("FixtureEditor")),
              QStringLiteral("org.example.Editor"));

    // ProcessApps is handed a pointer to entries. Declaring entries first makes it outlive apps,
    // as locals are destroyed in reverse order; the tests below keep the same order.
    const ProcessApps apps(fixtures + QStringLiteral("/proc"), &entries, ::getuid());
    // A set, because scan reports applications and not processes: the order is open and several
    // processes of one application count once.
    const QSet<QString> expected{QStringLiteral("org.gnome.Evince"), QStringLiteral("org.telegram.desktop"),
                                 QStringLiteral("org.example.Launched"),
                                 QStringLiteral("org.example.Editor")};
    // 400 inherited GIO_LAUNCHED_DESKTOP_FILE from its parent and 500 vanished: neither names an app.
    EXPECT_EQ(apps.scan(), expected);
    EXPECT_EQ(apps.appForProcess(100), QStringLiteral("org.gnome.Evince"));
    EXPECT_EQ(apps.appForProcess(400), std::nullopt);
    EXPECT_EQ(apps.appForProcess(500), std::nullopt);
    EXPECT_EQ(apps.appForProcess(999999), std::nullopt);

    auto without = expected;
    without.remove(QStringLiteral("org.gnome.Evince"));
    // The argument names a unit whose processes are left out. Evince can disappear from the result
    // only because no other fixture process leads to the same id.
    EXPECT_EQ(apps.scan(QStringLiteral("app-gnome-org.gnome.Evince-12345.scope")), without);
}

TEST_F(ProcessAppsTest, AnUnescapedIdThatTheEntriesKnowWholeWins) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("apps")));
    QFile f(dir.filePath(QStringLiteral("apps/firefox-esr.desktop")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nName=Firefox\nExec=firefox-esr %u\n");
    // QFile buffers what is written, so the entry must be closed before DesktopEntries looks at
    // it.
    f.close();
    const DesktopEntries entries({dir.filePath(QStringLiteral("apps"))});
    const ProcessApps apps(dir.path(), &entries, ::getuid());
    // Split at the dashes, the name would read as launcher "firefox" and id "esr". The entries
    // know "firefox-esr", so the unsplit text is taken instead.
    EXPECT_EQ(apps.appForUnit(QStringLiteral("app-firefox-esr-77.scope")), QStringLiteral("firefox-esr"));
    // Here no entry matches the text with its launcher, so the split stands. The id is returned
    // although the folder has no entry for it either.
    EXPECT_EQ(apps.appForUnit(QStringLiteral("app-gnome-org.gnome.Evince-1.scope")),
              QStringLiteral("org.gnome.Evince"));
    EXPECT_EQ(apps.appForUnit(QStringLiteral("not-an-app")), std::nullopt);
}

TEST_F(ProcessAppsTest, ASnapsScopeNamesTheEntryThatRunsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("apps")));
    // snapd names an entry after the snap and the desktop file it ships, which need not be the app's name.
    const auto write = [&](const QString& name, const QByteArray& text) {
        // The file is local to the lambda, so it is flushed and closed on return and complete
        // before the entries are read.
        QFile f(dir.filePath(QStringLiteral("apps/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("code_code-url-handler.desktop"),
          "[Desktop Entry]\nName=Visual Studio Code - URL Handler\nExec=/snap/bin/code.url-handler "
          "--open-url %U\n");
    write(QStringLiteral("firefox_firefox.desktop"),
          "[Desktop Entry]\nName=Firefox\nExec=/snap/bin/firefox %u\n");
    const DesktopEntries entries({dir.filePath(QStringLiteral("apps"))});
    const ProcessApps apps(dir.path(), &entries, ::getuid());
    const QString uuid = QStringLiteral("-54b38acc-3ba2-4c6d-b284-7ac07e1159e5.scope");
    // The id built from the unit, the entry's name and the program it runs all agree here.
    EXPECT_EQ(apps.appForUnit(QStringLiteral("snap.firefox.firefox") + uuid),
              QStringLiteral("firefox_firefox"));
    // The unit alone gives code_url-handler, and no entry has that name. The match comes from the
    // Exec line, which runs /snap/bin/code.url-handler, and leads to code_code-url-handler.
    EXPECT_EQ(apps.appForUnit(QStringLiteral("snap.code.url-handler") + uuid),
              QStringLiteral("code_code-url-handler"));
    // No entry runs it: the name snapd would give one.
    EXPECT_EQ(apps.appForUnit(QStringLiteral("snap.code.code") + uuid), QStringLiteral("code_code"));
}

TEST_F(ProcessAppsTest, AProcessThatVanishesMidReadIsSkipped) {
    QTemporaryDir dir;
    // The folder has a numeric name, as a process has in /proc; otherwise the scan could pass over
    // it for the wrong reason.
    const QString pid = dir.filePath(QStringLiteral("4242"));
    ASSERT_TRUE(QDir().mkpath(pid));
    // The cgroup file is there but empty, environ and exe are gone: the process exited between reads.
    QFile(pid + QStringLiteral("/cgroup")).open(QIODevice::WriteOnly);
    const DesktopEntries entries({});
    const ProcessApps apps(dir.path(), &entries, ::getuid());
    EXPECT_TRUE(apps.scan().isEmpty());
    // A proc root that does not exist gives an empty set as well, not an error.
    EXPECT_TRUE(ProcessApps(dir.filePath(QStringLiteral("nowhere")), &entries, ::getuid()).scan().isEmpty());
}

// An interpreter runs any application's scripts, or none: only the script it runs names the app.
TEST_F(ProcessAppsTest, AnInterpreterIsAttributedOnlyByItsScript) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("apps")));
    QFile entry(dir.filePath(QStringLiteral("apps/idea.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The program of this entry is the shell and its application is known by the quoted argument.
    // The test does not create /opt/idea, so the match has to work on the path alone.
    entry.write("[Desktop Entry]\nType=Application\nName=IDEA\nExec=/bin/sh \"/opt/idea/bin/idea.sh\"\n");
    entry.close();
    const DesktopEntries entries({dir.filePath(QStringLiteral("apps"))});
    // /bin/sh is a symbolic link on many systems. The lookup uses the resolved path, the form in
    // which a running process shows its executable.
    const QString shell = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    EXPECT_EQ(entries.idForExecutable(shell), std::nullopt) << "the interpreter alone is no one's program";
    EXPECT_EQ(entries.idForScript(QStringLiteral("/opt/idea/bin/idea.sh")), QStringLiteral("idea"));

    struct Case {
        int pid;
        const char* interpreter;
        // The arguments are separated by NUL bytes, so the length is given explicitly; without it
        // the array would end at the first NUL. For 700 it is 8 bytes for "/bin/sh" and 22 for the
        // script, each with its NUL: 30. Changing an argument means recounting.
        QByteArray cmdline;
        // A relative script path is resolved against this folder: for 704, /opt/idea and
        // bin/idea.sh give /opt/idea/bin/idea.sh, which the entry names. For 701 the result lies
        // under /home/u and matches nothing.
        const char* cwd;
        // 702 is false although the script's path is in its arguments: after -c comes command
        // text, not a script file. In 703 the option -x takes no operand, so the next argument is
        // the script. 705 is a bare shell with no script to go by.
        bool isIdea;
    } cases[] = {
        {700, "/bin/sh", QByteArray("/bin/sh\0/opt/idea/bin/idea.sh\0", 30), "/", true},
        {701, "/bin/sh", QByteArray("sh\0./backup.sh\0", 15), "/home/u", false},
        {702, "/bin/sh", QByteArray("sh\0-c\0/opt/idea/bin/idea.sh\0", 28), "/", false},
        {703, "/bin/bash", QByteArray("bash\0-x\0/opt/idea/bin/idea.sh\0", 30), "/", true},
        {704, "/bin/sh", QByteArray("sh\0bin/idea.sh\0", 15), "/opt/idea", true},
        {705, "/bin/sh", QByteArray("sh\0", 3), "/", false},
    };
    for (const Case& c : cases) {
        const QString proc = dir.filePath(QString::number(c.pid));
        ASSERT_TRUE(QDir().mkpath(proc));
        QFile cgroup(proc + QStringLiteral("/cgroup"));
        ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
        // A session scope is no app unit, so the unit cannot name the application and the lookup
        // has to fall through to the command line.
        cgroup.write("0::/user.slice/user-1000.slice/session-2.scope\n");
        QFile cmdline(proc + QStringLiteral("/cmdline"));
        ASSERT_TRUE(cmdline.open(QIODevice::WriteOnly));
        cmdline.write(c.cmdline);
        // A symbolic link may point at something that does not exist, so neither /bin/bash nor the
        // working folders of the table need to be on the host.
        ASSERT_TRUE(QFile::link(QString::fromLatin1(c.interpreter), proc + QStringLiteral("/exe")));
        ASSERT_TRUE(QFile::link(QString::fromLatin1(c.cwd), proc + QStringLiteral("/cwd")));
    }
    // Built after the loop, when the files of each fake process have been closed and their
    // contents are on disk.
    const ProcessApps apps(dir.path(), &entries, ::getuid());
    for (const Case& c : cases)
        EXPECT_EQ(apps.appForProcess(c.pid), c.isIdea ? std::optional(QStringLiteral("idea")) : std::nullopt)
            << c.pid;
    // 700, 703 and 704 all lead to the same application and collapse into one id. The check below
    // asks about this scan, so it must stay after it.
    EXPECT_EQ(apps.scan(), QSet<QString>{QStringLiteral("idea")});
    EXPECT_FALSE(apps.lastScanAllInAppUnits()) << "session processes are outside app units";
}

TEST(DrmConnectorsTest, ConnectorTypesAndPlacement) {
    struct Case {
        const char* folder;
        std::optional<QString> type;
        DrmConnectors::Placement placement;
    };
    using P = DrmConnectors::Placement;
    // A folder name is the card with its number, the type, and the connector's number. The type
    // may contain a dash itself, so the ends are cut off instead of splitting at the first dash:
    // card0-HDMI-A-1 gives HDMI-A. In card0-HDMI-A the last part is no number, so there is no
    // type. Frobnicator shows that an unfamiliar type is still parsed, and it is the placement
    // that ignores it.
    const Case cases[] = {
        {"card0-eDP-1", QStringLiteral("eDP"), P::builtIn},
        {"card0-LVDS-1", QStringLiteral("LVDS"), P::builtIn},
        {"card1-DSI-2", QStringLiteral("DSI"), P::builtIn},
        {"card0-DPI-1", QStringLiteral("DPI"), P::builtIn},
        {"card0-HDMI-A-1", QStringLiteral("HDMI-A"), P::external},
        {"card12-DP-3", QStringLiteral("DP"), P::external},
        {"card0-DVI-D-1", QStringLiteral("DVI-D"), P::external},
        {"card0-VGA-1", QStringLiteral("VGA"), P::external},
        {"card0-Writeback-1", QStringLiteral("Writeback"), P::ignored},
        {"card0-Frobnicator-1", QStringLiteral("Frobnicator"), P::ignored},
        {"card0-Unknown-1", QStringLiteral("Unknown"), P::ignored},
        {"card0", std::nullopt, P::ignored},
        {"renderD128", std::nullopt, P::ignored},
        {"card0-HDMI-A", std::nullopt, P::ignored},
        {"cardX-DP-1", std::nullopt, P::ignored},
    };
    for (const auto& c : cases) {
        const auto type = DrmConnectors::connectorType(QString::fromUtf8(c.folder));
        EXPECT_EQ(type, c.type) << c.folder;
        // Placement takes a type, so rows without one are not checked against their placement
        // value.
        if (type) {
            EXPECT_EQ(DrmConnectors::placement(*type), c.placement) << c.folder;
        }
    }
}

TEST(DrmConnectorsTest, ExternalDisplayOnFixtureTrees) {
    EXPECT_TRUE(DrmConnectors::hasExternalDisplay(fixtures + QStringLiteral("/drm-external")));
    // Only the panel, a writeback, an unknown type and a connector without status are connected.
    EXPECT_FALSE(DrmConnectors::hasExternalDisplay(fixtures + QStringLiteral("/drm-builtin")));
    // A missing tree means no external display, not an error.
    EXPECT_FALSE(DrmConnectors::hasExternalDisplay(fixtures + QStringLiteral("/missing")));
    // A connector that cannot tell whether a screen hangs on it reads "unknown": no display counts.
    EXPECT_FALSE(DrmConnectors::hasExternalDisplay(fixtures + QStringLiteral("/drm-unknown")));
}

TEST(PowerSupplySysfsTest, StatesOfFixtureTrees) {
    struct Case {
        const char* tree;
        // In order: whether the machine runs on external power, the charge level in percent if one
        // is known, and whether the battery is charging. A tree without any supplies reads like a
        // desktop: external power and no level.
        PowerState expected;
    };
    const Case cases[] = {
        // 37 of 40 Wh is 92 (truncated); the capacity file's 93 and the mouse battery do not count.
        {"power-laptop", PowerState{false, 92, false}},
        // energy_full 0: the raw counters are unusable, the capacity percentage stands in.
        {"power-charging", PowerState{true, 55, true}},
        // No usable capacity at all: no level, and no mains supply while discharging means battery.
        {"power-nocapacity", PowerState{false, std::nullopt, false}},
        {"power-desktop", PowerState{true, std::nullopt, false}},
        // charge counters, USB-C power online.
        {"power-charge", PowerState{true, 99, false}},
        {"missing", PowerState{true, std::nullopt, false}},
    };
    for (const auto& c : cases) {
        // Reading and judging are separate steps: read collects the supplies of the tree, and
        // stateFromSysfs derives the state from them without touching files.
        const auto supplies = PowerSupplySysfs::read(fixtures + QLatin1Char('/') + QString::fromUtf8(c.tree));
        EXPECT_EQ(PowerSourceMonitor::stateFromSysfs(supplies), c.expected) << c.tree;
    }
}

TEST(PowerSupplySysfsTest, StatesOfUPowerReadings) {
    struct Case {
        UPowerClient::Reading reading;
        PowerState expected;
    };
    // The level comes from the two energies when they are usable and from the percentage
    // otherwise. In the third row they disagree, 50 against 0.29 of 1.0, and the energies win. As
    // a double, 0.29 * 100 falls just below 29, so plain truncation would give 28, while a true
    // fraction such as 92.5 must still be cut to 92. The UPS row has usable numbers too, but its
    // kind, 3 instead of 2, rules it out, so no level is reported.
    const Case cases[] = {
        {{false, true, 2, 92.5, 1, 37.0, 40.0}, PowerState{true, 92, true}},
        {{true, true, 2, 42.9, 2, 0.0, 0.0}, PowerState{false, 42, false}}, // no energy: truncated percentage
        {{true, true, 2, 50, 2, 0.29, 1.0}, PowerState{false, 29, false}},  // no float rounding down to 28
        {{false, false, 0, 0, 0, 0, 0}, PowerState{true, std::nullopt, false}},  // no battery
        {{false, true, 3, 80, 1, 8, 10}, PowerState{true, std::nullopt, false}}, // a UPS is not internal
        {{false, true, 2, 100, 4, 40, 40}, PowerState{true, 100, false}},        // fully charged
    };
    for (const auto& c : cases)
        EXPECT_EQ(PowerSourceMonitor::stateFromUPower(c.reading), c.expected);
}
