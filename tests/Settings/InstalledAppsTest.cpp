// SPDX-License-Identifier: MIT
#include "Settings/InstalledApps.h"
#include "Settings/AppIconView.h"

#include "TestSupport.h"

#include <QObject>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};

QStringList names(const QList<AppRef>& apps) {
    QStringList out;
    for (const AppRef& app : apps)
        out << app.name;
    return out;
}

} // namespace

TEST(InstalledAppsTest, TheScanIsSortedByNameWithNumbersByValueAndCaseIgnored) {
    EXPECT_EQ(names(InstalledApps::scanInstalledApps(sources)),
              (QStringList{"app 1", "App 9", "App 10", "Bad Lines", "Image Viewer", "Okular", "Only GNOME",
                           "Probe", "Shared From Home", "Try Shell"}));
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
    InstalledApps::loadInstalledApps(
        receiver.get(), [&](QList<AppRef>) { called = true; }, sources);
    receiver.reset();
    test::spin(300);
    EXPECT_FALSE(called);
}

TEST(InstalledAppsTest, AnyApplicationEntryCanBePickedByItsFile) {
    EXPECT_EQ(InstalledApps::appAt(root + "/extra/org.example.Outside.desktop", sources),
              (AppRef{"org.example.Outside", "Outside"}));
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
    EXPECT_EQ(AppIconView::icon(QStringLiteral("org.example.NotInstalledAnywhere")).cacheKey(),
              first.cacheKey());
}
