// SPDX-License-Identifier: MIT
#include "Platform/DesktopEntries.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// These tests run DesktopEntries over a fixed tree of fixture files and check which applications
// are listed, under which id and with what name. The current desktops and the locale are passed in
// as arguments, so the results don't depend on the session running the tests. Further tests cover
// the mapping between ids and files, and the parsing of lists and escapes in DesktopEntry.
const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
// The order is the precedence: an entry in home replaces or masks one with the same id in system.
const QStringList dirs{root + "/home", root + "/system"};

// Keyed by id, so a repeated id would collapse into one item holding the name that came last.
QMap<QString, QString> listed(const QStringList& desktops, const QString& locale = {}) {
    QMap<QString, QString> out;
    for (const auto& app : DesktopEntries::applications(dirs, desktops, locale))
        out.insert(app.id, app.entry.name);
    return out;
}

} // namespace

TEST(InstalledApplicationsTest, EachEntryIsListedOrSkippedByTheLauncherRules) {
    // GNOME is second on purpose, so a rule that looked only at the first desktop would fail for
    // both OnlyGNOME and NotGNOME.
    const auto apps = listed({QStringLiteral("ubuntu"), QStringLiteral("GNOME")});
    struct Case {
        const char* id;
        const char* name; // nullptr: not listed
    };
    const Case cases[] = {
        {"org.example.Shared", "Shared From Home"}, // the earlier folder wins
        {"org.example.Masked", nullptr},            // a hidden entry masks the later folder's
        {"kde-okular", "Okular"},                   // sub-folders join with "-"
        {"vendor-tools-probe", "Probe"},
        {"org.example.NoDisplay", nullptr},
        {"org.example.OnlyKDE", nullptr},
        {"org.example.OnlyGNOME", "Only GNOME"}, // any of the current desktops matches
        {"org.example.NotGNOME", nullptr},
        {"org.example.TryMissing", nullptr},
        {"org.example.TryShell", "Try Shell"}, // TryExec found on PATH
        {"org.example.Link", nullptr},         // not an application
        {"org.example.NoGroup", nullptr},      // no [Desktop Entry] group
        {"org.example.NoName", nullptr},
        {"org.example.OtherGroup", nullptr},   // Name only in another group
        {"org.example.BadLines", "Bad Lines"}, // bad lines are passed over, escapes undone
        {"org.example.Viewer", "Image Viewer"},
        {"README", nullptr},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.id);
        if (c.name)
            EXPECT_EQ(apps.value(id), QString::fromUtf8(c.name)) << c.id;
        else
            EXPECT_FALSE(apps.contains(id)) << c.id;
    }
    // The table names seven of the listed entries; the other three are fixtures it doesn't
    // mention. Adding a visible fixture changes this total.
    EXPECT_EQ(apps.size(), 10);
}

TEST(InstalledApplicationsTest, OnlyShowInNeedsACurrentDesktopAndNotShowInMatchesAny) {
    // With no current desktop, OnlyShowIn can't match, so its entry is hidden, while NotShowIn has
    // nothing to exclude and its entry stays.
    const auto none = listed({});
    EXPECT_FALSE(none.contains(QStringLiteral("org.example.OnlyGNOME")));
    EXPECT_TRUE(none.contains(QStringLiteral("org.example.NotGNOME")));
    const auto kde = listed({QStringLiteral("KDE")});
    EXPECT_TRUE(kde.contains(QStringLiteral("org.example.OnlyKDE")));
    EXPECT_FALSE(kde.contains(QStringLiteral("org.example.OnlyGNOME")));
}

TEST(InstalledApplicationsTest, NamesFollowTheMessagesLocale) {
    struct Case {
        const char* locale;
        const char* name;
    };
    // The codeset is ignored, and a locale falls back from specific to general: de_DE.UTF-8 finds
    // no name of its own and uses the one for de, while de_AT has its own. French has none, so the
    // plain name is used.
    const Case cases[] = {
        {"", "Image Viewer"},
        {"C.UTF-8", "Image Viewer"},
        {"fr_FR.UTF-8", "Image Viewer"},
        {"de_DE.UTF-8", "Bildbetrachter"},
        {"de_AT.UTF-8@euro", "Bildanzeiger"},
        {"de", "Bildbetrachter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed({}, QString::fromUtf8(c.locale)).value(QStringLiteral("org.example.Viewer")),
                  QString::fromUtf8(c.name))
            << c.locale;
}

TEST(InstalledApplicationsTest, IdsOfFilesAndFilesOfIds) {
    EXPECT_EQ(DesktopEntries::idOf(root + "/system/vendor/tools/probe.desktop", dirs), "vendor-tools-probe");
    // A file outside the given folders has no relative path to join, so its id is just the file
    // name without the suffix.
    EXPECT_EQ(DesktopEntries::idOf(root + "/extra/org.example.Outside.desktop", dirs), "org.example.Outside");
    // A dash in an id may stand for a folder separator, so the search has to look for
    // vendor/tools/probe.desktop as well.
    EXPECT_EQ(DesktopEntries::locate(dirs, "vendor-tools-probe"),
              root + "/system/vendor/tools/probe.desktop");
    EXPECT_EQ(DesktopEntries::locate(dirs, "org.example.Shared"), root + "/home/org.example.Shared.desktop");
    EXPECT_EQ(DesktopEntries::locate(dirs, "kde-okular"), root + "/system/kde/okular.desktop");
    // An unknown id gives an empty path, as does an empty list of folders.
    EXPECT_TRUE(DesktopEntries::locate(dirs, "org.example.Missing").isEmpty());
    EXPECT_TRUE(DesktopEntries::locate({}, "kde-okular").isEmpty());
}

TEST(InstalledApplicationsTest, MissingFoldersAreSkipped) {
    const auto apps = DesktopEntries::applications({root + "/nowhere", root + "/home"}, {}, {});
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps.first().id, "org.example.Shared");
}

TEST(DesktopEntryTest, ListValuesAndEscapes) {
    EXPECT_EQ(DesktopEntry::list("GNOME;KDE;"), (QStringList{"GNOME", "KDE"}));
    // An escaped semicolon belongs to the item, and the empty item between two separators is
    // dropped, so this gives two items rather than three.
    EXPECT_EQ(DesktopEntry::list("a\\;b;;c"), (QStringList{"a;b", "c"}));
    // Here \s becomes a space, a doubled backslash becomes one and \t becomes a tab. The lone
    // backslash at the end starts no escape and is kept.
    EXPECT_EQ(DesktopEntry::unescape("a\\sb\\\\c\\td\\"), QString("a b\\c\td\\"));
}
