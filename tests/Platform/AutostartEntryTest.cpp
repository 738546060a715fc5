// SPDX-License-Identifier: MIT
#include "Platform/AutostartEntry.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks AutostartEntry against real files below the fixture's own root. A test installs a small
// script, builds an entry for its path and calls enable(), disable() or status(), then reads the
// desktop file itself. The user's file in config/autostart is weighed against a system one in
// xdg/autostart. entry() makes a new object for each call, so a status has to come from the disk
// and not from memory. Two tests also pass the written file to outside readers,
// desktop-file-validate and GLib.
QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that is missing or cannot be opened reads as empty, which lets a caller poll for a
    // file that has yet to appear.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& contents) {
    // The parent folders are made first, so a test can name a path several levels deep, or the
    // user's entry before its folder exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE returns from the function it stands in, which is why this helper has to be void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

ino_t inode(const QString& path) {
    struct stat info = {};
    // Zero stands for a file that cannot be examined.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A config home and system config dir of its own, and an installed program at a given path.
class AutostartEntryTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    // Puts a script that does nothing at a path below the root and returns the full path. The
    // owner's execute bit makes it count as an installed program.
    QString install(const QString& relative) {
        const QString path = root.filePath(relative);
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    AutostartEntry entry(const QString& executable) {
        return AutostartEntry(QStringLiteral("org.vellmora.Vellmora"), executable);
    }
    QString userEntry() const { return root.filePath("config/autostart/org.vellmora.Vellmora.desktop"); }
    QString systemEntry() const { return root.filePath("xdg/autostart/org.vellmora.Vellmora.desktop"); }

    // GoogleTest builds a new fixture for each test, so the folders are not shared between tests.
    test::ConfigDirs root;
};

} // namespace

TEST_F(AutostartEntryTest, ExecValueQuotesAndEscapesAsDesktopEntriesRequire) {
    struct Case {
        QString path;
        QString execValue; // as it stands in the file
    };
    // Two layers of escaping add up. Inside quotes "$" becomes "\$", and the desktop file's own
    // string rule then doubles the backslash, giving "\\$". A single backslash is doubled twice
    // and ends as four. A percent sign is doubled but needs no quotes, while a space, an
    // apostrophe or a semicolon needs quotes but no escape.
    const QList<Case> cases{
        {"/usr/bin/vellmora", "/usr/bin/vellmora"},
        {"/opt/My Apps/vellmora", R"("/opt/My Apps/vellmora")"},
        {"/opt/$HOME/vellmora", R"("/opt/\\$HOME/vellmora")"},
        {"/opt/100%/vellmora", "/opt/100%%/vellmora"},
        {"/opt/50% off/vellmora", R"("/opt/50%% off/vellmora")"},
        {R"(/opt/say "hi"/vellmora)", R"("/opt/say \\"hi\\"/vellmora")"},
        {"/opt/it's/vellmora", R"("/opt/it's/vellmora")"},
        {R"(/opt/back\slash/vellmora)", R"("/opt/back\\\\slash/vellmora")"},
        {"/opt/`tick`/vellmora", R"("/opt/\\`tick\\`/vellmora")"},
        {"/opt/a;b&c|d/vellmora", R"("/opt/a;b&c|d/vellmora")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(AutostartEntry::execValue({c.path}), c.execValue);
        // Reading the value back must give the very path that went in, as a single argument.
        EXPECT_EQ(AutostartEntry::execArguments(c.execValue), QStringList{c.path});
    }
    EXPECT_EQ(AutostartEntry::execArguments(R"(/usr/bin/x "a b" c)"),
              (QStringList{"/usr/bin/x", "a b", "c"}));
    // An unclosed quote makes the whole value unreadable; no partial list comes back.
    EXPECT_EQ(AutostartEntry::execArguments(R"("/opt/unclosed)"), std::nullopt);
}

TEST_F(AutostartEntryTest, WrittenEntriesPassTheDesktopFileValidator) {
    for (const QString relative :
         {"bin/vellmora", "My Apps/$v/it's/vellmora", "say \"hi\"/back\\slash/`x`/vellmora"}) {
        SCOPED_TRACE(relative.toStdString());
        // The folder names hold spaces, quotes, a dollar sign, backslashes and backticks, so the
        // validator sees the escaping at work in a complete file.
        const QString program = install(relative);
        ASSERT_EQ(test::failureMessage(entry(program).enable()), "");
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {userEntry()});
        ASSERT_TRUE(validate.waitForFinished(10000))
            << "desktop-file-validate (desktop-file-utils) is needed";
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        // The entry also has to recognise its own escaped path when it reads the file back.
        EXPECT_EQ(entry(program).status(), AutostartEntry::Status::enabled);
    }
}

namespace {
// Loads a desktop entry with GLib, as the desktop's session does, and launches it; the program it starts
// writes its own path ($0) to the marker file. Prints what GLib refused, if it did.
const char* glibLaunch = R"(
import sys, gi
gi.require_version('Gio', '2.0')
from gi.repository import Gio
try:
    info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
except TypeError:
    sys.exit('GLib refused to load the entry')
info.launch([], None)
)";
} // namespace

TEST_F(AutostartEntryTest, GLibLoadsAndLaunchesTheEntryForTrickyPaths) {
    for (const QString relative :
         {"plain/vellmora", "two words/vellmora", "$HOME and ${x}/vellmora", "say \"hi\"/vellmora",
          "it's/vellmora", "back\\slash\\/vellmora", "`tick`/vellmora", "a;b&c|d>e<f*?/vellmora",
          "#hash ~tilde (paren)/vellmora", "tab\there/vellmora", "eq=ual/vellmora", "ünï cödé/vellmora",
          "new\nline/vellmora"}) {
        SCOPED_TRACE(relative.toStdString());
        const QString program = root.filePath(relative);
        const QString marker = root.filePath("ran");
        // The marker is shared by the paths in this loop, so an old one must go or it would be
        // taken for the new program's answer.
        QFile::remove(marker);
        // Written here and not by install(), because this script has to record the path it was
        // started as.
        writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"$VELLMORA_TEST_MARKER\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(test::failureMessage(entry(program).enable()), "");

        QProcess python;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable reaches the script by inheritance, from Python to the program that GLib
        // launches.
        env.insert("VELLMORA_TEST_MARKER", marker);
        python.setProcessEnvironment(env);
        python.start("/usr/bin/python3", {"-c", glibLaunch, userEntry()});
        ASSERT_TRUE(python.waitForFinished(20000)) << "python3-gi is needed";
        // sys.exit() with a text prints it to standard error and exits with 1, so a refused entry
        // fails here with its reason.
        ASSERT_EQ(python.exitCode(), 0)
            << python.readAllStandardError().toStdString() << readAll(userEntry()).toStdString();
        // The launched program runs on its own; its marker names the path it was started as.
        for (int i = 0; i < 200 && readAll(marker).isEmpty(); ++i)
            QThread::msleep(50);
        // The wait is at most 200 pauses of 50 ms, ten seconds. If the program did not start, the
        // marker is still empty and this comparison fails.
        EXPECT_EQ(QString::fromUtf8(readAll(marker)), program);
    }
}

TEST_F(AutostartEntryTest, APathNoEntryCanNameIsAClearErrorNamingIt) {
    // GLib looks for the program before it turns "%%" back into "%", so no Exec value names such a path.
    for (const QString relative : {"100%/vellmora", "50% off/vellmora"}) {
        SCOPED_TRACE(relative.toStdString());
        // The program exists and can be run, so the refusal below is about its name and not about
        // a missing file.
        const QString program = install(relative);
        // execValue() can still escape such a path; it is enable() that refuses to write an entry
        // the desktop could not start.
        const auto enabled = entry(program).enable();
        ASSERT_FALSE(enabled);
        EXPECT_TRUE(enabled.error().message.contains(program)) << test::failureMessage(enabled);
        EXPECT_FALSE(QFile::exists(userEntry()));
        // Not notFound, since the program is there; it merely has no entry.
        EXPECT_EQ(entry(program).status(), AutostartEntry::Status::notRegistered);
    }
}

TEST_F(AutostartEntryTest, StatusFollowsTheEffectiveEntry) {
    const QString program = install("bin/vellmora");
    // A missing program is reported as such even when there is no entry at all.
    EXPECT_EQ(entry(root.filePath("bin/missing")).status(), AutostartEntry::Status::notFound);
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::notRegistered);

    ASSERT_EQ(test::failureMessage(entry(program).enable()), "");
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::enabled);
    // The file is compared byte for byte, so the order of the keys and the last newline count too.
    // The path is put in as it stands, which fits as long as it needs no quoting.
    const QByteArray ours = "[Desktop Entry]\nType=Application\nName=Vellmora\nExec=" + program.toUtf8() +
                            "\nIcon=org.vellmora.Vellmora\nX-GNOME-Autostart-enabled=true\n";
    EXPECT_EQ(readAll(userEntry()), ours);
    // Ours, but the program has gone.
    QFile::remove(program);
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::notFound);
    // The program is put back so that the cases below differ in the entry alone.
    install("bin/vellmora");

    const QByteArray exec = "Exec=" + program.toUtf8() + "\n";
    struct Case {
        const char* name;
        QByteArray contents;
        AutostartEntry::Status status;
    };
    // An entry counts as enabled when Exec in its main group starts this program and neither
    // Hidden nor the GNOME key switches it off. Further arguments do not matter. The other cases
    // are the same as having no entry, even when the file exists.
    const QList<Case> cases{
        {"hidden", "[Desktop Entry]\nType=Application\n" + exec + "Hidden=true\n",
         AutostartEntry::Status::notRegistered},
        {"switched off", "[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n",
         AutostartEntry::Status::notRegistered},
        {"someone else's", "[Desktop Entry]\nExec=/usr/bin/other --tray\n",
         AutostartEntry::Status::notRegistered},
        {"no Exec", "[Desktop Entry]\nType=Application\n", AutostartEntry::Status::notRegistered},
        {"Exec of another group", "[Desktop Action x]\n" + exec, AutostartEntry::Status::notRegistered},
        {"not an entry", "\x01\x02garbage", AutostartEntry::Status::notRegistered},
        {"ours with arguments", "[Desktop Entry]\nExec=" + program.toUtf8() + " --flag\n",
         AutostartEntry::Status::enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(userEntry(), c.contents);
        EXPECT_EQ(entry(program).status(), c.status);
    }
}

TEST_F(AutostartEntryTest, TheUserEntryOverridesASystemOne) {
    const QString program = install("bin/vellmora");
    // There is no user file yet, so the system entry alone makes the status enabled.
    writeFile(systemEntry(),
              "[Desktop Entry]\nType=Application\nName=Vellmora\nExec=" + program.toUtf8() + "\n");
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::enabled);

    // Switching off hides the system entry for this user, without touching it.
    ASSERT_EQ(test::failureMessage(entry(program).disable()), "");
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::notRegistered);
    // Deleting a user file would not be enough here, since the system entry would still start the
    // program. A user file of the same name with Hidden=true takes its place.
    EXPECT_TRUE(readAll(userEntry()).contains("Hidden=true"));
    EXPECT_TRUE(QFile::exists(systemEntry()));

    ASSERT_EQ(test::failureMessage(entry(program).enable()), "");
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::enabled);
    // Enabling has to replace the hiding file; a Hidden line left over would keep the entry off.
    EXPECT_FALSE(readAll(userEntry()).contains("Hidden"));
}

TEST_F(AutostartEntryTest, DisableRemovesOursAndLeavesSomeoneElsesAlone) {
    const QString program = install("bin/vellmora");
    ASSERT_EQ(test::failureMessage(entry(program).enable()), "");
    ASSERT_EQ(test::failureMessage(entry(program).disable()), "");
    // With no system entry to hide, disabling removes the file and leaves no hidden one in its
    // place.
    EXPECT_FALSE(QFile::exists(userEntry()));
    // Disabling what is already off succeeds, so a caller need not ask for the status first.
    EXPECT_EQ(test::failureMessage(entry(program).disable()), "");

    const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
    writeFile(userEntry(), foreign);
    // An entry of the same name that starts another program is not ours to remove. The call still
    // succeeds, because our program is not registered.
    EXPECT_EQ(test::failureMessage(entry(program).disable()), "");
    EXPECT_EQ(readAll(userEntry()), foreign);
}

TEST_F(AutostartEntryTest, EnableReplacesAnotherEntryInOneStep) {
    const QString program = install("bin/vellmora");
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
    writeFile(userEntry(), foreign);
    // A second name for the old file: a rewrite in place would show through it.
    const QString oldLink = root.filePath("old-entry");
    ASSERT_EQ(::link(QFile::encodeName(userEntry()).constData(), QFile::encodeName(oldLink).constData()), 0);
    const ino_t before = inode(userEntry());

    ASSERT_EQ(test::failureMessage(entry(program).enable()), "");
    // A new inode shows that a finished file was moved over the old name, so a reader finds either
    // the old entry or the new one. The second link keeps the old inode in use, so its number
    // cannot be given to the new file.
    EXPECT_NE(inode(userEntry()), before);
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::enabled);
    EXPECT_EQ(readAll(oldLink), foreign);
    // Exactly one file is left in the folder: nothing used during the replacement stays behind.
    EXPECT_EQ(QDir(root.filePath("config/autostart")).entryList(QDir::Files),
              QStringList{"org.vellmora.Vellmora.desktop"});
}

TEST_F(AutostartEntryTest, FailuresAreReportedAndLeaveNothingBehind) {
    const QString program = install("bin/vellmora");
    // A program that does not exist is refused before anything is written.
    EXPECT_FALSE(entry(root.filePath("bin/missing")).enable());
    EXPECT_FALSE(QFile::exists(userEntry()));

    // A config home that is a file cannot hold the autostart folder.
    writeFile(root.filePath("config"), "not a folder");
    // The program is fine this time, so the failure comes from the folder that cannot be made.
    EXPECT_FALSE(entry(program).enable());
    EXPECT_EQ(entry(program).status(), AutostartEntry::Status::notRegistered);
}

TEST_F(AutostartEntryTest, APathThatIsNotUtf8IsNamedAsTheSystemGivesItPercentEncoded) {
    // A Latin-1 "é" and a byte no encoding has: the folder exists, but no entry can name it.
    const QByteArray folder = QFile::encodeName(root.filePath(QString())) + "/caf\xe9-\xff";
    // The folder and the file are made with system calls on raw bytes, because a QString could not
    // carry these two bytes unchanged.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray program = folder + "/vellmora";
    {
        // Mode 0700 makes the file executable by its owner, so it counts as a program and only its
        // name stands in the way.
        const int fd = ::open(program.constData(), O_WRONLY | O_CREAT, 0700);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "#!/bin/sh\n", 10), 10);
        ::close(fd);
    }
    // fromLocalPath() takes the path as bytes, which keeps what a conversion to QString would
    // lose.
    const AutostartEntry unnamable = AutostartEntry::fromLocalPath("org.vellmora.Vellmora", program);
    const auto enabled = unnamable.enable();
    ASSERT_FALSE(enabled);
    // The readable part of the path stays as it is, while byte E9 is shown as %E9 and FF as %FF.
    // The space at the end of the expected text shows that the path stops there and the message
    // goes on.
    EXPECT_TRUE(enabled.error().message.startsWith(root.filePath(QString()) + "/caf%E9-%FF/vellmora "))
        << test::failureMessage(enabled);
    EXPECT_FALSE(QFile::exists(userEntry()));
    EXPECT_EQ(unnamable.status(), AutostartEntry::Status::notRegistered);

    // Given the same way, a UTF-8 path is an ordinary one.
    const QString utf8 = install(QStringLiteral("café-ü/vellmora"));
    const AutostartEntry named = AutostartEntry::fromLocalPath("org.vellmora.Vellmora", utf8.toUtf8());
    ASSERT_EQ(test::failureMessage(named.enable()), "");
    EXPECT_EQ(named.status(), AutostartEntry::Status::enabled);
    // The bytes of "é" and "ü" stand in the file unchanged; percent encoding is for the error
    // message.
    EXPECT_TRUE(readAll(userEntry()).contains(utf8.toUtf8()));
}

TEST_F(AutostartEntryTest, TheRunningProgramIsTheOneTheKernelNames) {
    // The running program is this test's own executable, so the entry written here names the test
    // binary.
    ASSERT_EQ(test::failureMessage(AutostartEntry::forRunningProgram("org.vellmora.Vellmora").enable()), "");
    // The canonical path has its symbolic links resolved, so both sides name the real file even if
    // the test was started through a link.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // The expected path goes through execValue() too, so the comparison also holds in a build
    // folder whose name needs quotes.
    EXPECT_TRUE(readAll(userEntry()).contains("Exec=" + AutostartEntry::execValue({program}).toUtf8() + "\n"))
        << readAll(userEntry()).toStdString();
}
