// SPDX-License-Identifier: MIT
#include "Shell/AppInfo.h"

#include "Base/Version.h"

#include <gtest/gtest.h>

// Checks how the program recognises a test host, where its version and build texts come from, and
// that its time since launch can be read. Detection takes the environment as an argument, so the
// cases need not change this process's own.
TEST(AppInfoTest, OnlyTheTestHostVariableSetToOneCounts) {
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> variables;
        bool runningTests;
    };
    const QList<Case> cases{
        {"empty environment", {}, false},
        {"set to 1", {{"VELLMORA_TEST_HOST", "1"}}, true},
        {"empty", {{"VELLMORA_TEST_HOST", ""}}, false},
        {"set to 0", {{"VELLMORA_TEST_HOST", "0"}}, false},
        {"other keys only", {{"HOME", "/root"}, {"vellmora_test_host", "1"}, {"VELLMORA_TEST", "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment(QProcessEnvironment::InheritFromParent);
        environment.clear();
        for (const auto& [key, value] : c.variables)
            environment.insert(key, value);
        EXPECT_EQ(AppInfo::detectRunningTests(environment), c.runningTests);
    }
    // This process is a test, yet it does not count as hosted.
    EXPECT_FALSE(AppInfo::isRunningTests());
}

TEST(AppInfoTest, VersionAndBuildComeFromTheBuild) {
    EXPECT_EQ(AppInfo::version(), QString::fromLatin1(Version::number));
    EXPECT_FALSE(AppInfo::version().isEmpty());
    EXPECT_FALSE(AppInfo::build().isEmpty());
}

TEST(AppInfoTest, TimeSinceLaunchIsKnown) {
    const auto ms = AppInfo::millisecondsSinceLaunch();
    // The value is optional, so it has to be present before the next line may read it.
    ASSERT_TRUE(ms.has_value());
    EXPECT_GE(*ms, 0);
}
