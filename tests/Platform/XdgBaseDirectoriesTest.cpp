// SPDX-License-Identifier: MIT
#include "Platform/XdgBaseDirectories.h"

#include "Platform/AutostartEntry.h"
#include "Platform/DesktopEntries.h"
#include "Platform/SettingsFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
// Sets the variables for one case and puts the old values back.
class Environment {
  public:
    // A null value removes the variable, while "" sets it to an empty string; the tests use both,
    // as they are different states. List a name once per object: values go back in the order
    // saved, so a repeated name would end on its later save.
    explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            // qgetenv returns an empty array for an unset variable as well as an empty one, so
            // wasSet is kept to tell them apart when restoring.
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& s : saved)
            s.wasSet ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }

  private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive the object; the tests pass string
        // literals.
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved;
};
} // namespace

// Settings, the window state and the autostart entry all sit under the one config home.
TEST(XdgBaseDirectoriesTest, RelativeConfigHomeIsIgnoredForSettingsAndAutostartAlike) {
    const QString home = QDir::homePath();
    const struct {
        const char* value;
        QString expected;
    } cases[] = {
        {"/tmp/vellmora-xdg/config", "/tmp/vellmora-xdg/config"},
        {"/tmp/vellmora-xdg//config/", "/tmp/vellmora-xdg/config"},
        {"relative/config", home + "/.config"},
        {"./config", home + "/.config"},
        {"", home + "/.config"},
        {nullptr, home + "/.config"},
    };
    // Only an absolute path counts, and it comes back tidied: "/tmp/vellmora-xdg//config/" loses
    // its doubled and trailing slashes. The other four values all end at ~/.config.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Destroyed at the end of each pass, so every case starts from the environment the test
        // was run in.
        Environment env{{"XDG_CONFIG_HOME", c.value}};
        EXPECT_EQ(XdgBaseDirectories::configHome(), c.expected);
        EXPECT_EQ(SettingsFile::standardFilePath(), c.expected + "/vellmora/defaults.json");
        EXPECT_EQ(AutostartEntry::userDirectory(), c.expected + "/autostart");
    }
}

TEST(XdgBaseDirectoriesTest, RelativeEntriesOfTheListsAreDroppedAndAnEmptyListFallsBack) {
    const QString home = QDir::homePath();
    // XDG_DATA_DIRS splits into "share", "/opt/a/share", "" and "/usr/share"; the relative and the
    // empty entry go, and the other two keep their order.
    Environment env{{"XDG_DATA_HOME", "data"},
                    {"XDG_DATA_DIRS", "share:/opt/a/share::/usr/share"},
                    {"XDG_CONFIG_DIRS", "etc/xdg:relative"}};
    EXPECT_EQ(XdgBaseDirectories::dataHome(), home + "/.local/share");
    EXPECT_EQ(XdgBaseDirectories::dataDirs(), (QStringList{"/opt/a/share", "/usr/share"}));
    EXPECT_EQ(DesktopEntries::standardDirs(),
              (QStringList{home + "/.local/share/applications", "/opt/a/share/applications",
                           "/usr/share/applications"}));
    EXPECT_EQ(XdgBaseDirectories::dataLocations(),
              (QStringList{home + "/.local/share", "/opt/a/share", "/usr/share"}));
    // Both entries of XDG_CONFIG_DIRS are relative, so nothing is left of the list and the default
    // takes its place.
    EXPECT_EQ(XdgBaseDirectories::configDirs(), QStringList{"/etc/xdg"});
    EXPECT_EQ(AutostartEntry::systemDirectories(), QStringList{"/etc/xdg/autostart"});
    // Laid over env and destroyed before it, so the variable returns first to the list above and
    // then to its original value.
    Environment unset{{"XDG_DATA_DIRS", nullptr}};
    EXPECT_EQ(XdgBaseDirectories::dataDirs(), (QStringList{"/usr/local/share", "/usr/share"}));
}
