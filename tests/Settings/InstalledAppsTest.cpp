// SPDX-License-Identifier: MIT
#include "Settings/InstalledApps.h"
#include "Settings/AppIconView.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Finds applications from their desktop entries in four ways: by a scan of whole folders, by a
// background load, by the path of a single entry, and by id for an icon. The tests share the
// fixture tree under root through sources, except the one on linked folders, which writes its own
// temporary tree. names() keeps the order of a result and ids() sorts it, so only checks through
// names() say anything about order.
const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
// Must stay below root, which it reads while the file's globals are being set up. The home folder
// comes first because an entry there masks one with the same id in a later folder.
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};

// Writes the smallest entry these tests need. With hidden set, the file still exists but carries
// Hidden=true, which is what masks its namesake in a later folder.
void writeEntry(const QString& path, const QString& name, bool hidden = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n%2")
                   .arg(name, hidden ? QStringLiteral("Hidden=true\n") : QString())
                   .toUtf8());
}

QStringList ids(const QList<AppRef>& apps) {
    QStringList out;
    for (const AppRef& app : apps)
        out << app.desktopId;
    out.sort();
    return out;
}

QStringList names(const QList<AppRef>& apps) {
    QStringList out;
    for (const AppRef& app : apps)
        out << app.name;
    return out;
}

} // namespace

TEST(InstalledAppsTest, TheScanIsSortedByNameWithNumbersByValueAndCaseIgnored) {
    // Compared as plain text, "App 10" would come before "App 9" and "app 1" after both. By value
    // and without case the order is 1, 9, 10.
    EXPECT_EQ(names(InstalledApps::scanInstalledApps(sources)),
              (QStringList{"app 1", "App 9", "App 10", "Bad Lines", "Image Viewer", "Okular", "Only GNOME",
                           "Probe", "Shared From Home", "Try Shell"}));
    // All three names are equal once case is ignored, so the order b, a, c must survive: the sort
    // has to be stable and may not fall back on the id.
    QList<AppRef> ties{{"b", "Same"}, {"a", "same"}, {"c", "Same"}};
    InstalledApps::sortByName(ties);
    EXPECT_EQ(ties, (QList<AppRef>{{"b", "Same"}, {"a", "same"}, {"c", "Same"}}));
}

TEST(InstalledAppsTest, LoadingScansOffTheMainThreadAndDeliversOnIt) {
    auto receiver = std::make_unique<QObject>();
    std::optional<QList<AppRef>> result;
    QThread* deliveredOn = nullptr;
    InstalledApps::loadInstalledApps(
        receiver.get(),
        [&](QList<AppRef> apps) {
            result = apps;
            deliveredOn = QThread::currentThread();
        },
        sources);
    EXPECT_FALSE(result); // nothing arrives before the event loop runs
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(result->size(), 10);

    // A receiver that has gone gets nothing.
    bool called = false;
    const auto done = [&](QList<AppRef>) { called = true; };
    InstalledApps::loadInstalledApps(receiver.get(), done, sources);
    // The receiver goes after the load has started but before the event loop runs, so a result is
    // still on its way. The wait that follows gives it time to arrive wrongly.
    receiver.reset();
    test::spin(300);
    EXPECT_FALSE(called);
}

TEST(InstalledAppsTest, AnyApplicationEntryCanBePickedByItsFile) {
    EXPECT_EQ(InstalledApps::appAt(root + "/extra/org.example.Outside.desktop", sources),
              (AppRef{"org.example.Outside", "Outside"}));
    // Inside a listed folder the subfolder becomes part of the id, kde/okular giving kde-okular.
    // The entry above lies outside both folders and is known by its file name alone.
    EXPECT_EQ(InstalledApps::appAt(root + "/system/kde/okular.desktop", sources),
              (AppRef{"kde-okular", "Okular"}));
    EXPECT_FALSE(InstalledApps::appAt(root + "/extra/not-an-app.desktop", sources));
    EXPECT_FALSE(InstalledApps::appAt(root + "/system/org.example.NoName.desktop", sources));
    EXPECT_FALSE(InstalledApps::appAt(root + "/system/README.txt", sources));
    EXPECT_FALSE(InstalledApps::appAt(root + "/nowhere.desktop", sources));
}

TEST(InstalledAppsTest, IconsOfUnknownAppsAreTheGenericIcon) {
    EXPECT_FALSE(
        AppIconView::lookUp(QStringLiteral("org.example.Missing"), sources.applicationDirs).isNull());
    EXPECT_FALSE(AppIconView::genericIcon().isNull());
    const QIcon first = AppIconView::icon(QStringLiteral("org.example.NotInstalledAnywhere"));
    // Equal cache keys mean that the second call handed out the same icon and did not build
    // another.
    EXPECT_EQ(AppIconView::icon(QStringLiteral("org.example.NotInstalledAnywhere")).cacheKey(),
              first.cacheKey());
}

TEST(InstalledAppsTest, EachRealFolderIsReadOnceAndHiddenStillMasks) {
    // system/loop links back to system, system/sub/up to its parent, home/system into the other root.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.filePath("home"), system = tmp.filePath("system");
    ASSERT_TRUE(QDir().mkpath(system + "/sub"));
    ASSERT_TRUE(QDir().mkpath(home));
    writeEntry(system + "/plain.desktop", "Plain");
    writeEntry(system + "/sub/inner.desktop", "Inner");
    writeEntry(home + "/plain.desktop", "Plain", true);
    ASSERT_TRUE(QFile::link(system, system + "/loop"));
    ASSERT_TRUE(QFile::link(system, system + "/sub/up"));
    // Were this link followed from home, plain.desktop would also turn up under an id such as
    // system-plain. The second case expects sub-inner alone.
    ASSERT_TRUE(QFile::link(system, home + "/system"));

    const struct {
        QStringList dirs;
        QStringList expected;
    } cases[] = {
        {{system}, {"plain", "sub-inner"}},
        {{home, system}, {"sub-inner"}}, // the hidden entry of the first root masks the second's
        {{system, system}, {"plain", "sub-inner"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(InstalledApps::scanInstalledApps({c.dirs, {QStringLiteral("GNOME")}, {}})), c.expected)
            << c.dirs.join(' ').toStdString();
}
