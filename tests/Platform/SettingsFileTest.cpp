// SPDX-License-Identifier: MIT
#include "Platform/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "TestSupport.h"

namespace {
// Runs a JSON settings store against real files in a temporary folder: which kinds of value
// survive, how broken or odd files are kept aside, how failed writes are reported and how writes
// merge with edits made by others. The fixture's helpers read and write the file behind the
// store's back, so a test can compare the store's answer with the disk. A change shows in the
// store at once but reaches the disk later, so tests call sync(), destroy the store or poll before
// they look at the file. Signals are gathered in locals captured by reference.
class SettingsFileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // Built from dir, so dir has to be declared first. The vellmora folder does not exist yet; the
    // store or writeFile() makes it.
    QString path = dir.filePath("vellmora/defaults.json");

    // Opening with WriteOnly truncates, so this replaces the content in place, as a simple editor
    // does. The bytes are on disk when it returns, because the local QFile closes.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(dir.filePath("vellmora"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both give an empty array; tests that care about the
    // difference ask QFile::exists().
    QByteArray readFile(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Text that does not parse gives an empty object instead of an error, so a poll that meets a
    // half-written file just sees no key and tries again.
    QJsonObject fileObject() { return QJsonDocument::fromJson(readFile(path)).object(); }
    // Valid JSON of exactly size bytes.
    static void writeJsonOfSize(const QString& name, qint64 size) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The frame around the padding takes 11 bytes, 9 before and 2 after it: a size of 100 gets
        // 89 letters. The size must be at least 11.
        file.write("{\"pad\": \"" + QByteArray(size - 11, 'x') + "\"}");
        ASSERT_EQ(file.size(), size);
    }
    QStringList asideFiles() {
        // Only plain files are listed, so a folder that was moved aside would not be counted here.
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
    // A null array means the variable was not set, which the unsetenv above already restored; a
    // variable set to an empty string is not null and is put back.
    if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(SettingsFileTest, KindsSurviveANewStoreOverTheSameFile) {
    {
        SettingsFile store(path);
        EXPECT_FALSE(store.setAside());
        EXPECT_FALSE(QFile::exists(path)); // nothing written before the first set
        store.setBool("b", false);
        // The largest qint64, 9223372036854775807, has no exact double. It comes back unchanged
        // only if no step on the way goes through floating point.
        store.setInteger("i", std::numeric_limits<qint64>::max());
        store.setInteger("n", -3);
        store.setString("s", "13:1835008");
        // The length is given because the first byte is NUL, where a plain C string would end. The
        // 0xFF at the end is not valid UTF-8, so these bytes could not be stored as a JSON string.
        store.setData("d", QByteArray("\0[1]\xff", 5));
        store.setString("gone", "x");
        store.removeObject("gone");
        EXPECT_TRUE(store.sync());
    }
    const QJsonObject json = fileObject();
    EXPECT_TRUE(json.value("b").isBool());
    EXPECT_TRUE(json.value("s").isString());
    // Data is written as an object with the one key base64, which tells it from a string. The
    // bytes 00 5B 31 5D FF encode to AFsxXf8=.
    EXPECT_EQ(json.value("d").toObject().value("base64").toString(), "AFsxXf8=");
    EXPECT_FALSE(json.contains("gone"));

    SettingsFile again(path);
    // The type is checked beside the value because QVariant converts freely: a wrong kind could
    // still give the right toBool() or toString().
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

// The writes go on a thread of their own: one at a time, each from the file the last one left, and the
// changes made while one runs go together in the next. Whatever the timing, the file ends with the last
// value of every key, also when the store goes right after the changes (as at quit).
TEST_F(SettingsFileTest, WritesKeepTheirOrderAndTheLastValueWins) {
    // A key the store never sets; it has to come through all the writes below.
    writeFile(R"({"theirs": [1, 2]})");
    {
        SettingsFile store(path);
        store.setInteger("n", -1);
        store.setInteger("n", -2); // while the first write runs: it goes in the next
        ASSERT_TRUE(store.sync());
        EXPECT_EQ(fileObject().value("n"), QJsonValue(-2));
        for (int i = 0; i < 200; ++i) {
            store.setInteger("n", i);
            store.setString(QStringLiteral("key%1").arg(i % 7), QString::number(i));
            // Runs at i = 0, 50, 100 and 150. key0 is set again at 154 and lastly at 196, so it
            // must be in the final file although it was removed four times.
            if (i % 50 == 0) store.removeObject("key0");
            if (i % 3 == 0) QCoreApplication::processEvents(); // take in finished writes now and then
            EXPECT_EQ(store.object("n").toLongLong(), i);      // the store's own reading holds it at once
        }
    }
    QJsonObject expected{{"theirs", QJsonArray{1, 2}}, {"n", 199}};
    // The last i below 200 with i % 7 == k: for k = 3 that is 199, for k = 4 it is 199 - 195 % 7 =
    // 193, for k = 0 it is 196.
    for (int k = 0; k < 7; ++k)
        expected.insert(QStringLiteral("key%1").arg(k), QString::number(199 - (199 - k) % 7));
    // There was no sync() after the loop: the store's destructor has to finish the pending writes
    // before it returns.
    EXPECT_EQ(fileObject(), expected);
}

TEST_F(SettingsFileTest, OtherJsonKindsAreKeptButAreNoneOfTheKinds) {
    writeFile(R"({"whole":99.0,"fraction":2.5,"list":[1],"nothing":null,"badData":{"base64":"!!"},)"
              R"("moreData":{"base64":"AA==","x":1},"huge":1e300})");
    SettingsFile store(path);
    EXPECT_FALSE(store.setAside());
    // A number without a fraction counts as an integer even when spelled 99.0. 2.5 has a fraction
    // and 1e300 is far beyond 64 bits, so both stay doubles.
    EXPECT_EQ(store.object("whole").typeId(), QMetaType::LongLong);
    EXPECT_EQ(store.object("whole").toLongLong(), 99);
    EXPECT_EQ(store.object("fraction").typeId(), QMetaType::Double);
    EXPECT_EQ(store.object("huge").typeId(), QMetaType::Double);
    // These come back as raw JSON values. badData is not valid base64, and moreData has a second
    // key beside base64, so neither is taken for stored bytes.
    for (const char* key : {"list", "nothing", "badData", "moreData"})
        EXPECT_EQ(store.object(key).typeId(), QMetaType::QJsonValue) << key;
    // Setting an unrelated key forces a rewrite of the whole file, which is what could lose the
    // foreign values.
    store.setBool("new", true);
    ASSERT_TRUE(store.sync());
    // A write keeps what it does not understand.
    const QJsonObject json = fileObject();
    EXPECT_EQ(json.value("list").toArray().size(), 1);
    EXPECT_TRUE(json.contains("nothing"));
    EXPECT_EQ(json.value("badData").toObject().value("base64").toString(), "!!");
    EXPECT_EQ(json.value("fraction").toDouble(), 2.5);
}

TEST_F(SettingsFileTest, UnreadableFilesAreKeptAsideAndTheStoreStartsEmpty) {
    // Broken syntax, two valid documents whose root is not an object, and an empty file: only an
    // object at the root is accepted.
    const QByteArray contents[] = {"{ not json", R"(["a", "list"])", "\"text\"", ""};
    int kept = 0;
    for (const QByteArray& bytes : contents) {
        writeFile(bytes);
        SettingsFile store(path);
        ASSERT_TRUE(store.setAside()) << bytes.constData();
        EXPECT_FALSE(store.setAside()->reason.isEmpty());
        EXPECT_EQ(readFile(store.setAside()->keptAs), bytes) << bytes.constData();
        // The broken file is moved, not copied, so the path is free until the first write.
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(store.dictionaryRepresentation().isEmpty());
        // Copies from earlier rounds stay in the folder, so the count goes 1, 2, 3, 4, still below
        // the limit of five.
        EXPECT_EQ(asideFiles().size(), ++kept); // a second broken file in the same second gets its own name
        store.setInteger("fresh", 1);
        ASSERT_TRUE(store.sync());
        EXPECT_EQ(fileObject(), (QJsonObject{{"fresh", 1}}));
        EXPECT_EQ(readFile(store.setAside()->keptAs), bytes);
    }
}

TEST_F(SettingsFileTest, AFolderThatIsAFileFailsTheWriteButKeepsTheValue) {
    // A regular file where a folder is needed makes creating the path fail for root too, which
    // missing permissions would not.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsFile store(dir.filePath("blocker/vellmora/defaults.json"));
    // A file that cannot exist is not a broken one: there is nothing to keep aside.
    EXPECT_FALSE(store.setAside());
    QStringList failed;
    QObject::connect(&store, &SettingsFile::writeFailed,
                     [&](const QStringList& keys, const QString& message) {
                         EXPECT_FALSE(message.isEmpty());
                         failed += keys;
                     });
    store.setBool("b", true);
    const auto written = store.sync();
    EXPECT_FALSE(written);
    if (!written) {
        EXPECT_FALSE(written.error().message.isEmpty());
    }
    // Read straight after sync() with no event loop in between, so the signal has to be delivered
    // before sync() returns.
    EXPECT_EQ(failed, QStringList{"b"});
    EXPECT_EQ(store.object("b").toBool(), true);
    store.removeObject("b");
    EXPECT_FALSE(store.sync());
    EXPECT_FALSE(store.object("b").isValid());
    // A removal that cannot be written is reported under its key like a failed set, so the second
    // sync() adds a second b.
    EXPECT_EQ(failed, (QStringList{"b", "b"}));
}

TEST_F(SettingsFileTest, AFolderInPlaceOfTheFileIsMovedAside) {
    QDir().mkpath(path);
    SettingsFile store(path);
    ASSERT_TRUE(store.setAside());
    // The folder is renamed as a whole, so whatever it holds goes along with it.
    EXPECT_TRUE(QFileInfo(store.setAside()->keptAs).isDir());
    store.setBool("b", true);
    EXPECT_TRUE(store.sync());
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
    // 250 characters plus ".broken-" already make 258, and a Linux file name may have 255 bytes.
    // An empty keptAs says that nothing was moved.
    EXPECT_TRUE(store.setAside()->keptAs.isEmpty());
    store.setBool("b", true);
    const auto written = store.sync();
    // With no kept copy, writing would destroy the only one, so each write is refused. The value
    // still stays in memory.
    EXPECT_FALSE(written);
    if (!written) {
        EXPECT_FALSE(written.error().message.isEmpty());
    }
    EXPECT_TRUE(store.object("b").toBool());
    EXPECT_EQ(readFile(longPath), "{ broken");
}

TEST_F(SettingsFileTest, OnlyARegularFileOfSaneSizeIsReadAndTheRestIsKeptAsideUnopened) {
    // The default cap, 16 * 1024 * 1024 = 16777216 bytes, the number the reasons below spell out.
    // Being constexpr, it can be used in the lambdas without a capture.
    constexpr qint64 cap = SettingsFile::Limits{}.maximumSize;
    // None of these may be opened for reading: a FIFO would wait for a writer, /dev/zero never ends.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "FIFO"},
        {"link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, "device"},
        {"valid JSON one byte over the cap", [](const QString& p) { writeJsonOfSize(p, cap + 1); },
         "larger than 16777216 bytes"},
        {"50 MB of valid JSON", [](const QString& p) { writeJsonOfSize(p, 50'000'000); },
         "larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(dir.filePath("vellmora"));
        // Each round leaves a good file at the path, and both mkfifo() and link() fail on a name
        // that exists.
        QFile::remove(path);
        c.make(path);
        SettingsFile store(path);
        ASSERT_TRUE(store.setAside());
        EXPECT_TRUE(store.setAside()->reason.contains(c.reason)) << qPrintable(store.setAside()->reason);
        // exists() follows a link to its target; isSymLink() also accepts a kept link whose target
        // cannot be reached.
        EXPECT_TRUE(QFileInfo(store.setAside()->keptAs).exists() ||
                    QFileInfo(store.setAside()->keptAs).isSymLink());
        EXPECT_TRUE(store.dictionaryRepresentation().isEmpty());
        store.setBool("b", true);
        ASSERT_TRUE(store.sync());
        EXPECT_EQ(fileObject(), (QJsonObject{{"b", true}}));
    }
    // A file right at the cap is read.
    writeJsonOfSize(path, cap);
    // The cap itself is allowed: 16777216 bytes are read, 16777217 are not.
    EXPECT_FALSE(SettingsFile(path).setAside());
}

TEST_F(SettingsFileTest, AWriteThatWouldTakeTheFileOverTheCapIsRefusedAndTheOtherKeysStillGo) {
    // A small cap, so the test stays small; the cap's own value is read above.
    const qint64 cap = 64 * 1024;
    writeFile(R"({"b": true, "pad": "short"})");
    SettingsFile store(path, SettingsFile::Limits{.maximumSize = cap});
    QStringList failed;
    QObject::connect(&store, &SettingsFile::writeFailed,
                     [&](const QStringList& keys, const QString&) { failed += keys; });
    // The text alone is 65536 bytes, exactly the cap, so the quotes, the key and the other entries
    // push the file over it.
    store.setString("pad", QString(cap, u'x'));
    EXPECT_FALSE(store.sync());
    EXPECT_EQ(failed, QStringList{"pad"});
    // Unlike a write that fails for want of a folder, a refused value is dropped from memory,
    // since no later write could store it either.
    EXPECT_EQ(store.object("pad"), QStringLiteral("short")); // what the file still holds
    EXPECT_EQ(fileObject(), (QJsonObject{{"b", true}, {"pad", "short"}}));
    // The refused value must not stay queued, or it would make this write fail too.
    store.setBool("c", false);
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(fileObject(), (QJsonObject{{"b", true}, {"c", false}, {"pad", "short"}}));
}

TEST_F(SettingsFileTest, AFifoPutInPlaceWhileRunningIsKeptAsideByTheNextWrite) {
    writeFile(R"({"a": 1})");
    SettingsFile store(path);
    const QString fifo = dir.filePath("vellmora/fifo");
    // The FIFO is made under another name in the same folder and renamed over the file, so the
    // path is never missing in between.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(path).constData()), 0);
    // Must return without waiting for a writer at the other end. The values read earlier stay: a
    // is still written out below, though the file can no longer supply it.
    store.reload(); // seen, not opened, not moved
    EXPECT_TRUE(QFileInfo(path).isFile() == false);
    SettingsFile::SetAside kept;
    QObject::connect(&store, &SettingsFile::keptAside, [&](const SettingsFile::SetAside& a) { kept = a; });
    store.setBool("b", true);
    ASSERT_TRUE(store.sync());
    EXPECT_TRUE(kept.reason.contains("FIFO"));
    EXPECT_EQ(fileObject(), (QJsonObject{{"a", 1}, {"b", true}}));
}

// An array put together from its elements' texts reads exactly as the whole array rendered at once.
TEST(SettingsTextTest, AnArrayPutTogetherFromItsElementsIsTheWholeArraysText) {
    // Empty and nested arrays, scalars, and text with a newline, quotes and non-ASCII letters: the
    // places where separators, indentation or escaping could differ.
    const QList<QJsonArray> arrays = {
        {},
        {1, 2.5, "text", true, QJsonValue::Null},
        {QJsonArray{}, QJsonObject{}, QJsonArray{1, QJsonArray{2, QJsonArray{}}}},
        {QJsonObject{{"name", "Яндекс\nБраузер \"日本語\""}, {"apps", QJsonArray{QJsonObject{{"a", 1}}}}},
         QJsonObject{{"empty", QJsonObject{}}}},
    };
    for (const QJsonArray& array : arrays) {
        QList<QByteArray> texts;
        for (const QJsonValue& element : array)
            texts << SettingsText::elementText(element);
        const SettingsText::Entry whole = SettingsText::entry(array);
        const SettingsText::Entry together = SettingsText::array(array, texts);
        // raw is compared byte for byte, so a difference in spacing alone fails the test, even if
        // the values are equal.
        EXPECT_EQ(together.raw, whole.raw) << whole.raw.constData();
        EXPECT_EQ(together.value, whole.value) << whole.raw.constData();
    }
}

TEST_F(SettingsFileTest, UnknownValuesAreWrittenBackByteForByte) {
    // Too large for a signed 64-bit integer, and a double would round its last digits, so it
    // survives only if its text is copied.
    const QByteArray big = "12345678901234567890";
    const QByteArray list = "[1,   2.50, {\"k\" : \"\\u00e9\"}]";
    // The string holds an escaped quote and a closing brace: a search for the end of the value
    // must not stop at either.
    writeFile("{\"big\": " + big + ",\n \"list\":" + list + ", \"n\": -0.0, \"s\": \"\\\"}\"}");
    SettingsFile store(path);
    store.setInteger("mine", 3);
    ASSERT_TRUE(store.sync());
    const QByteArray text = readFile(path);
    EXPECT_TRUE(text.contains("\"big\": " + big)) << text.constData();
    // The value keeps its odd spacing, 2.50 and the escape, while the space after the colon is the
    // store's own; the input had none.
    EXPECT_TRUE(text.contains("\"list\": " + list)) << text.constData();
    EXPECT_TRUE(text.contains("\"n\": -0.0")) << text.constData();
    EXPECT_TRUE(text.contains(R"("s": "\"}")")) << text.constData();
    EXPECT_EQ(fileObject().value("mine"), QJsonValue(3));
    SettingsFile again(path);
    EXPECT_EQ(again.object("s").toString(), "\"}");
    EXPECT_EQ(again.object("big").typeId(), QMetaType::Double);
}

TEST_F(SettingsFileTest, AtMostTheNewestFiveBrokenCopiesAreKept) {
    // With no time to settle, a broken file is set aside by the first write that meets it, so each
    // round below makes one copy.
    SettingsFile store(path, SettingsFile::Limits{.settleMs = 0});
    QStringList removed;
    QObject::connect(&store, &SettingsFile::keptAside,
                     [&](const SettingsFile::SetAside& a) { removed += a.removedCopies; });
    for (int i = 0; i < 100; ++i) {
        writeFile("{ broken " + QByteArray::number(i));
        store.setInteger("n", i);
        ASSERT_TRUE(store.sync());
    }
    const QStringList kept = asideFiles();
    ASSERT_EQ(kept.size(), 5);
    QStringList contents;
    for (const QString& name : kept)
        contents << QString::fromLatin1(readFile(dir.filePath("vellmora/" + name)));
    // Sorted by content, so the check does not depend on how the copies are named. The numbers
    // left all have two digits, so text order is number order.
    contents.sort();
    EXPECT_EQ(contents,
              (QStringList{"{ broken 95", "{ broken 96", "{ broken 97", "{ broken 98", "{ broken 99"}));
    // 100 copies made less the 5 kept; each deleted copy is reported once.
    EXPECT_EQ(removed.size(), 95);
    EXPECT_EQ(fileObject(), (QJsonObject{{"n", 99}}));
}

TEST_F(SettingsFileTest, AHalfWrittenSaveIsNotSetAsideAndTheFinishedEditIsKept) {
    writeFile(R"({"mine": 1, "theirs": 1})");
    // A minute is far longer than the edit takes, so the half-written file cannot count as broken
    // for good.
    SettingsFile store(path, SettingsFile::Limits{.settleMs = 60'000});
    const QByteArray edit = R"({"mine": 1, "theirs": 2, "added": "by hand"})";
    {
        QFile file(path); // an editor saving in place: truncated, then half written
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(edit.left(edit.size() / 2));
        // Without the flush the half would stay in QFile's buffer and the store would meet an
        // empty file. The cut at byte 22 of 44 falls right after "theirs": and its space, so the
        // text does not parse.
        file.flush();
        store.setInteger("mine", 5); // put off: the file is mid-save
        // sync() reports success although the write was only put off; the next check shows that
        // the editor's half is untouched.
        ASSERT_TRUE(store.sync());
        EXPECT_EQ(readFile(path), edit.left(edit.size() / 2));
        file.write(edit.mid(edit.size() / 2));
    }
    // Nothing sets a value again: the store itself has to come back to the postponed write once
    // the file parses.
    ASSERT_TRUE(test::waitUntil([&] { return fileObject().value("mine") == QJsonValue(5); }));
    // The merge goes key by key: mine is the store's pending change, theirs and added are the
    // editor's.
    EXPECT_EQ(fileObject(), (QJsonObject{{"mine", 5}, {"theirs", 2}, {"added", "by hand"}}));
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(SettingsFileTest, AFileThatStaysBrokenIsSetAsideOnceItSettled) {
    writeFile(R"({"a": 1})");
    SettingsFile store(path, SettingsFile::Limits{.settleMs = 50});
    SettingsFile::SetAside kept;
    QObject::connect(&store, &SettingsFile::keptAside, [&](const SettingsFile::SetAside& a) { kept = a; });
    // Broken only after the store has read a, so the value can come back from memory in the last
    // check.
    writeFile("{ broken for good");
    store.setInteger("b", 2);
    ASSERT_TRUE(store.sync());
    // The file has only just changed, so it is still given time to settle, and sync() does not
    // wait for that.
    EXPECT_TRUE(asideFiles().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !kept.keptAs.isEmpty(); }));
    EXPECT_EQ(readFile(kept.keptAs), "{ broken for good");
    EXPECT_EQ(fileObject(), (QJsonObject{{"a", 1}, {"b", 2}}));
}

TEST_F(SettingsFileTest, AFolderRemovedAndMadeAnewIsWatchedAgain) {
    writeFile(R"({"a": 1})");
    SettingsFile store(path);
    // Removing the folder also ends any watch on it; a watch on the new folder has to be set up
    // afresh.
    ASSERT_TRUE(QDir(dir.filePath("vellmora")).removeRecursively());
    ASSERT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(dir.filePath("vellmora")); }));
    // Lets the store take in the removal before the folder is back.
    QCoreApplication::processEvents();
    writeFile(R"({"a": 2})");
    // Nobody calls reload(): the new value can only arrive by the store noticing the file.
    EXPECT_TRUE(test::waitUntil([&] { return store.object("a").toLongLong() == 2; }));
}

namespace {
// A hand editor in another thread: each edit reads the file, adds one key and saves, by rename or in place.
// Between edits it waits (briefly) for a write of the program's, so the two race however slow the build.
void editInLoop(const QString& path, int edits, bool byRename, const std::atomic<int>& programWrites,
                std::atomic<bool>& done) {
    for (int i = 0; i < edits; ++i) {
        QJsonObject object;
        // An edit that started from an empty object would drop all earlier keys, so the read is
        // repeated until the text parses, for at least 1000 * 200 µs = 0.2 s.
        for (int tries = 0; tries < 1000; ++tries) { // a read in the middle of the program's write retries
            QFile in(path);
            if (in.open(QIODevice::ReadOnly)) {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
                if (error.error == QJsonParseError::NoError) {
                    object = doc.object();
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Each edit has a key of its own, so one that was lost cannot be hidden by a later one.
        object.insert(QStringLiteral("edit_%1").arg(i), i);
        const QByteArray bytes = QJsonDocument(object).toJson();
        // The new file lies in the same folder, because rename() replaces a file in one step only
        // within a file system.
        const QString target = byRename ? path + ".edit" : path;
        QFile out(target);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(bytes.left(bytes.size() / 2));
            // Puts the first half on disk by itself, so the store can meet the file in mid-save.
            out.flush();
            out.write(bytes.mid(bytes.size() / 2));
            out.close();
        }
        if (byRename) ::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData());
        // The counter goes up when the program sets a value, not when its write is done. The wait
        // ends after about 100 * 500 µs = 50 ms, so the editor cannot hang.
        const int seen = programWrites;
        for (int wait = 0; wait < 100 && programWrites == seen; ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    done = true;
}
} // namespace

TEST_F(SettingsFileTest, NoHandEditIsLostToTheProgramsWrites) {
    for (const bool byRename : {true, false}) {
        SCOPED_TRACE(byRename ? "rename" : "in place");
        // The second round starts from a clean folder; the first round's store is already gone.
        QDir(dir.filePath("vellmora")).removeRecursively();
        writeFile("{}\n");
        SettingsFile store(path, SettingsFile::Limits{.settleMs = 300});
        std::atomic<bool> done = false;
        std::atomic<int> programWrites = 0;
        // std::thread copies its arguments, so the two atomics need ref and cref to be shared.
        // Until join() no ASSERT may leave the test: destroying a running thread object ends the
        // program.
        std::thread editor(editInLoop, path, 200, byRename, std::cref(programWrites), std::ref(done));
        int writes = 0;
        while (!done) {
            store.setInteger("vellmora_count", ++writes);
            programWrites = writes;
            // The store lives on this thread and needs its events handled to learn of finished
            // writes and of the editor's changes.
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
        editor.join();
        // One last value after the editor has stopped marks the end: once it is in the file, the
        // store has written on top of the final edit.
        store.setInteger("vellmora_count", ++writes);
        ASSERT_TRUE(store.sync());
        // sync() may succeed with the write merely put off, so the file is polled until it holds
        // the last count.
        ASSERT_TRUE(
            test::waitUntil([&] { return fileObject().value("vellmora_count") == QJsonValue(writes); }));
        const QJsonObject json = fileObject();
        QStringList lost;
        for (int i = 0; i < 200; ++i)
            if (!json.contains(QStringLiteral("edit_%1").arg(i))) lost << QString::number(i);
        EXPECT_TRUE(lost.isEmpty()) << qPrintable(lost.join(' '));
        EXPECT_GT(writes, 10); // the two raced
        // No half-saved file was taken for a broken one, in either way of saving.
        EXPECT_TRUE(asideFiles().isEmpty());
    }
}
