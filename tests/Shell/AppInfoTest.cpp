// SPDX-License-Identifier: MIT
#include "Shell/AppInfo.h"

#include "Base/Version.h"

#include <gtest/gtest.h>

TEST(AppInfoTest, AnyTestHostKeyCountsWhateverItsValue) {
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> variables;
        bool runningTests;
    };
    const QList<Case> cases{
        {"empty environment", {}, false},
        {"configuration file", {{"XCTestConfigurationFilePath", "/tmp/x.xctestconfiguration"}}, true},
        {"bundle path, empty value", {{"XCTestBundlePath", ""}}, true},
        {"session identifier", {{"XCTestSessionIdentifier", "42"}}, true},
        {"other keys only", {{"HOME", "/root"}, {"XCTEST", "1"}, {"xctestbundlepath", "x"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment(QProcessEnvironment::InheritFromParent);
        environment.clear();
        for (const auto& [key, value] : c.variables)
            environment.insert(key, value);
        EXPECT_EQ(AppInfo::detectRunningTests(environment), c.runningTests);
    }
    EXPECT_FALSE(AppInfo::isRunningTests());
}

TEST(AppInfoTest, VersionAndBuildComeFromTheBuild) {
    EXPECT_EQ(AppInfo::version(), QString::fromLatin1(Version::number));
    EXPECT_FALSE(AppInfo::version().isEmpty());
    EXPECT_FALSE(AppInfo::build().isEmpty());
}

TEST(AppInfoTest, TimeSinceLaunchIsKnown) {
    const auto ms = AppInfo::millisecondsSinceLaunch();
    ASSERT_TRUE(ms.has_value());
    EXPECT_GE(*ms, 0);
}
