// SPDX-License-Identifier: MIT
#include "Platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {
class SettingsFileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath("vellmora/defaults.json");

    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(dir.filePath("vellmora"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject fileObject() { return QJsonDocument::fromJson(readFile(path)).object(); }
    QStringList asideFiles() {
        return QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"}, QDir::Files, QDir::Name);
    }
};
} // namespace

TEST_F(SettingsFileTest, StandardPathFollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(SettingsFile::standardFilePath(), dir.path() + "/vellmora/defaults.json");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFile::standardFilePath(), QDir::homePath() + "/.config/vellmora/defaults.json");
    if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(SettingsFileTest, KindsSurviveANewStoreOverTheSameFile) {
    {
        SettingsFile store(path);
        EXPECT_FALSE(store.setAside());
        EXPECT_FALSE(QFile::exists(path)); // nothing written before the first set
        EXPECT_TRUE(store.setBool("b", false));
        EXPECT_TRUE(store.setInteger("i", std::numeric_limits<qint64>::max()));
        EXPECT_TRUE(store.setInteger("n", -3));
        EXPECT_TRUE(store.setString("s", "13:1835008"));
        EXPECT_TRUE(store.setData("d", QByteArray("\0[1]\xff", 5)));
        EXPECT_TRUE(store.setString("gone", "x"));
        EXPECT_TRUE(store.removeObject("gone"));
    }
    const QJsonObject json = fileObject();
    EXPECT_TRUE(json.value("b").isBool());
    EXPECT_TRUE(json.value("s").isString());
    EXPECT_EQ(json.value("d").toObject().value("base64").toString(), "AFsxXf8=");
    EXPECT_FALSE(json.contains("gone"));

    SettingsFile again(path);
    EXPECT_EQ(again.object("b").typeId(), QMetaType::Bool);
    EXPECT_EQ(again.object("b").toBool(), false);
    EXPECT_EQ(again.object("i").typeId(), QMetaType::LongLong);
    EXPECT_EQ(again.object("i").toLongLong(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(again.object("n").toLongLong(), -3);
    EXPECT_EQ(again.object("s").typeId(), QMetaType::QString);
    EXPECT_EQ(again.object("s").toString(), "13:1835008");
    EXPECT_EQ(again.object("d").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(again.object("d").toByteArray(), QByteArray("\0[1]\xff", 5));
    EXPECT_FALSE(again.object("gone").isValid());
    EXPECT_EQ(again.dictionaryRepresentation().keys(), (QStringList{"b", "d", "i", "n", "s"}));
}

TEST_F(SettingsFileTest, OtherJsonKindsAreKeptButAreNoneOfTheKinds) {
    writeFile(R"({"whole":99.0,"fraction":2.5,"list":[1],"nothing":null,"badData":{"base64":"!!"},)"
              R"("moreData":{"base64":"AA==","x":1},"huge":1e300})");
    SettingsFile store(path);
    EXPECT_FALSE(store.setAside());
    EXPECT_EQ(store.object("whole").typeId(), QMetaType::LongLong);
    EXPECT_EQ(store.object("whole").toLongLong(), 99);
    EXPECT_EQ(store.object("fraction").typeId(), QMetaType::Double);
    EXPECT_EQ(store.object("huge").typeId(), QMetaType::Double);
    for (const char* key : {"list", "nothing", "badData", "moreData"})
        EXPECT_EQ(store.object(key).typeId(), QMetaType::QJsonValue) << key;
    ASSERT_TRUE(store.setBool("new", true));
    // A write keeps what it does not understand.
    const QJsonObject json = fileObject();
    EXPECT_EQ(json.value("list").toArray().size(), 1);
    EXPECT_TRUE(json.contains("nothing"));
    EXPECT_EQ(json.value("badData").toObject().value("base64").toString(), "!!");
    EXPECT_EQ(json.value("fraction").toDouble(), 2.5);
}

TEST_F(SettingsFileTest, UnreadableFilesAreKeptAsideAndTheStoreStartsEmpty) {
    const QByteArray contents[] = {"{ not json", R"(["a", "list"])", "\"text\"", ""};
    int kept = 0;
    for (const QByteArray& bytes : contents) {
        writeFile(bytes);
        SettingsFile store(path);
        ASSERT_TRUE(store.setAside()) << bytes.constData();
        EXPECT_FALSE(store.setAside()->reason.isEmpty());
        EXPECT_EQ(readFile(store.setAside()->keptAs), bytes) << bytes.constData();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(store.dictionaryRepresentation().isEmpty());
        EXPECT_EQ(asideFiles().size(), ++kept); // a second broken file in the same second gets its own name
        ASSERT_TRUE(store.setInteger("fresh", 1));
        EXPECT_EQ(fileObject(), (QJsonObject{{"fresh", 1}}));
        EXPECT_EQ(readFile(store.setAside()->keptAs), bytes);
    }
}

TEST_F(SettingsFileTest, AFolderThatIsAFileFailsTheWriteButKeepsTheValue) {
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsFile store(dir.filePath("blocker/vellmora/defaults.json"));
    EXPECT_FALSE(store.setAside());
    const auto written = store.setBool("b", true);
    EXPECT_FALSE(written);
    if (!written) {
        EXPECT_FALSE(written.error().message.isEmpty());
    }
    EXPECT_EQ(store.object("b").toBool(), true);
    EXPECT_FALSE(store.removeObject("b"));
    EXPECT_FALSE(store.object("b").isValid());
}

TEST_F(SettingsFileTest, AFolderInPlaceOfTheFileIsMovedAside) {
    QDir().mkpath(path);
    SettingsFile store(path);
    ASSERT_TRUE(store.setAside());
    EXPECT_TRUE(QFileInfo(store.setAside()->keptAs).isDir());
    EXPECT_TRUE(store.setBool("b", true));
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(SettingsFileTest, AnUnreadableFileThatCannotMoveIsNeverOverwritten) {
    // A name so long that no longer name for the kept copy is allowed: the move fails.
    const QString longPath = dir.filePath(QString(250, u'x'));
    {
        QFile file(longPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ broken");
    }
    SettingsFile store(longPath);
    ASSERT_TRUE(store.setAside());
    EXPECT_TRUE(store.setAside()->keptAs.isEmpty());
    const auto written = store.setBool("b", true);
    EXPECT_FALSE(written);
    if (!written) {
        EXPECT_FALSE(written.error().message.isEmpty());
    }
    EXPECT_TRUE(store.object("b").toBool());
    EXPECT_EQ(readFile(longPath), "{ broken");
}
