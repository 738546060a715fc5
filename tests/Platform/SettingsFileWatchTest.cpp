// SPDX-License-Identifier: MIT
#include "Platform/SettingsFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The folder is watched while the file is absent: a settings file the user writes by hand there is read
// in when it appears, not only at the store's next write.
TEST(SettingsFileWatchTest, AFileCreatedByHandInTheWatchedFolderIsReadIn) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("vellmora")));
    const QString path = dir.filePath(QStringLiteral("vellmora/defaults.json"));
    SettingsFile store(path);
    QStringList changed;
    QObject::connect(&store, &SettingsFile::externalChange,
                     [&](const QStringList& keys) { changed += keys; });
    EXPECT_FALSE(store.object(QStringLiteral("vellmora_batteryThreshold")).isValid());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"vellmora_batteryThreshold": 35, "vellmora_mode": "system"})");
    file.close();
    EXPECT_TRUE(
        test::waitUntil([&] { return store.object(QStringLiteral("vellmora_batteryThreshold")) == 35; }));
    EXPECT_EQ(store.object(QStringLiteral("vellmora_mode")), QStringLiteral("system"));
    EXPECT_TRUE(changed.contains(QStringLiteral("vellmora_batteryThreshold")));
}
