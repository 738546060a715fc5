// SPDX-License-Identifier: MIT
#include "Engine/SettingsStore.h"

#include "Platform/SettingsText.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <memory>
#include <tuple>

namespace {
class SettingsStoreTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath("vellmora/defaults.json");
    std::unique_ptr<SettingsFile> defaults;
    std::unique_ptr<SettingsStore> settings;
    int edits = 0;
    int notifications = 0;

    // A fresh start over the file as it is now, once the last store's writes are done.
    SettingsStore& start() {
        settings.reset();
        defaults.reset();
        defaults = std::make_unique<SettingsFile>(path);
        settings = std::make_unique<SettingsStore>(Defaults(*defaults));
        QObject::connect(settings.get(), &SettingsStore::edited, [this] { ++edits; });
        QObject::connect(settings.get(), &SettingsStore::stateChanged, [this] { ++notifications; });
        return *settings;
    }
    void writeFile(const QJsonObject& object) { writeBytes(QJsonDocument(object).toJson()); }
    // A hand edit, made once the store's writes are done.
    void writeBytes(const QByteArray& bytes) {
        if (defaults) (void)defaults->sync();
        QDir().mkpath(dir.filePath("vellmora"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The file once the store's writes are done.
    QJsonObject fileObject() const {
        if (defaults) (void)defaults->sync();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    static QJsonObject data(const QByteArray& bytes) {
        return {{"base64", QString::fromLatin1(bytes.toBase64())}};
    }
};

// The settings whose assignments are announced, as the store's table declares them.
int announcedSettings() {
    return std::apply([](const auto&... key) { return (int(key.announced) + ...); },
                      SettingsStore::allKeys());
}

// Calls check once with each key of the store's table.
template <class Check> void forEachKey(const Check& check) {
    std::apply([&](const auto&... key) { (check(key), ...); }, SettingsStore::allKeys());
}

// Every setting reads as its key's default.
void expectTableDefaults(const SettingsStore& s) {
    forEachKey(
        [&](const auto& key) { EXPECT_TRUE(s.value(key) == key.defaultValue) << qPrintable(key.name); });
}

void expectDefaults(const SettingsStore& s) {
    EXPECT_EQ(s.defaultDuration(), DurationPreset::indefinite);
    EXPECT_EQ(s.mode(), PowerSession::Mode::display);
    EXPECT_EQ(s.leftClickAction(), LeftClickAction::toggle);
    EXPECT_TRUE(s.showTimeInPanel());
    EXPECT_TRUE(s.tintIconWhenActive());
    EXPECT_TRUE(s.rules().isEmpty());
    EXPECT_TRUE(s.batteryGuardEnabled());
    EXPECT_EQ(s.batteryThreshold(), 20);
    EXPECT_TRUE(s.respectLowPowerMode());
    EXPECT_TRUE(s.warnBeforeEnd());
    EXPECT_EQ(s.shortcutRawValue(), "Ctrl+Alt+Super+KEY_W");
    EXPECT_EQ(s.shortcut(), Shortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    EXPECT_FALSE(s.hasCompletedOnboarding());
}

void assignOthers(SettingsStore& s) {
    Rule rule(Rule::Kind::appsRunning);
    rule.apps = {{"org.gnome.Terminal", "Terminal"}};
    s.setDefaultDuration(DurationPreset::hours2);
    s.setMode(PowerSession::Mode::system);
    s.setLeftClickAction(LeftClickAction::popover);
    s.setShowTimeInPanel(false);
    s.setTintIconWhenActive(false);
    s.setRules({rule, Rule(Rule::Kind::cpu)});
    s.setBatteryGuardEnabled(false);
    s.setBatteryThreshold(35);
    s.setRespectLowPowerMode(false);
    s.setWarnBeforeEnd(false);
    s.setShortcut(Shortcut(KEY_SPACE, Qt::MetaModifier | Qt::ShiftModifier));
    s.setHasCompletedOnboarding(true);
}
} // namespace

TEST_F(SettingsStoreTest, FirstStartHasTheDefaultsAndWritesNothing) {
    expectDefaults(start()); // the table's defaults are the documented ones
    expectTableDefaults(*settings);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(SettingsStore::rulesKey.name, "vellmora_rules");
    EXPECT_EQ(SettingsStore::shortcutKey.name, "vellmora_globalShortcut");
    EXPECT_EQ(SettingsStore::shortcutKey.defaultValue, "Ctrl+Alt+Super+KEY_W");
    // Every key carries the prefix the reset removes.
    forEachKey(
        [](const auto& key) { EXPECT_TRUE(key.name.startsWith("vellmora_")) << qPrintable(key.name); });
}

TEST_F(SettingsStoreTest, EverySettingRoundTripsInItsStoredForm) {
    assignOthers(start());
    EXPECT_EQ(edits, announcedSettings());
    EXPECT_EQ(notifications, announcedSettings());
    const QList<Rule> rules = settings->rules();

    const QJsonObject json = fileObject();
    EXPECT_EQ(json.value("vellmora_defaultDuration").toString(), "hours2");
    EXPECT_EQ(json.value("vellmora_mode").toString(), "system");
    EXPECT_EQ(json.value("vellmora_leftClickAction").toString(), "popover");
    EXPECT_EQ(json.value("vellmora_showTimeInPanel"), QJsonValue(false));
    EXPECT_EQ(json.value("vellmora_batteryThreshold"), QJsonValue(35));
    EXPECT_EQ(json.value("vellmora_globalShortcut").toString(), "Shift+Super+KEY_SPACE");
    EXPECT_EQ(json.value("vellmora_hasCompletedOnboarding"), QJsonValue(true));
    // The rule list is a JSON array in the file, so it can be edited by hand.
    EXPECT_EQ(json.value("vellmora_rules"), QJsonValue(Rule::toJsonArray(rules)));
    EXPECT_EQ(json.size(), announcedSettings());

    SettingsStore& s = start();
    EXPECT_EQ(s.defaultDuration(), DurationPreset::hours2);
    EXPECT_EQ(s.mode(), PowerSession::Mode::system);
    EXPECT_EQ(s.leftClickAction(), LeftClickAction::popover);
    EXPECT_FALSE(s.showTimeInPanel());
    EXPECT_FALSE(s.tintIconWhenActive());
    EXPECT_EQ(s.rules(), rules);
    EXPECT_FALSE(s.batteryGuardEnabled());
    EXPECT_EQ(s.batteryThreshold(), 35);
    EXPECT_FALSE(s.respectLowPowerMode());
    EXPECT_FALSE(s.warnBeforeEnd());
    EXPECT_EQ(s.shortcut(), Shortcut(KEY_SPACE, Qt::MetaModifier | Qt::ShiftModifier));
    EXPECT_TRUE(s.hasCompletedOnboarding());
}

// A shortcut stored in the older "<position>:<bits>" form reads as the same keys and is written back in
// the text form at once.
TEST_F(SettingsStoreTest, AShortcutInTheOlderFormIsRewrittenInTheTextForm) {
    writeFile({{"vellmora_globalShortcut", "49:1179648"}});
    SettingsStore& s = start();
    EXPECT_EQ(s.shortcut(), Shortcut(KEY_SPACE, Qt::MetaModifier | Qt::ShiftModifier));
    EXPECT_EQ(fileObject().value("vellmora_globalShortcut").toString(), "Shift+Super+KEY_SPACE");
}

TEST_F(SettingsStoreTest, WrongKindsAndUnknownTextsReadAsTheDefaults) {
    writeFile({{"vellmora_mode", "Display"},
               {"vellmora_leftClickAction", "Popover"},
               {"vellmora_defaultDuration", "hours3"},
               {"vellmora_batteryThreshold", "30"},
               {"vellmora_showTimeInMenuBar", 2},
               {"vellmora_tintIconWhenActive", 0},
               {"vellmora_batteryGuardEnabled", "false"},
               {"vellmora_respectLowPowerMode", 0.5},
               {"vellmora_warnBeforeEnd", QJsonObject{{"base64", "AA=="}}},
               {"vellmora_hasCompletedOnboarding", 1},
               {"vellmora_rules", "[]"},
               {"vellmora_globalShortcut", ""}});
    test::LogCapture log;
    SettingsStore& s = start();
    EXPECT_EQ(s.mode(), PowerSession::Mode::display);
    EXPECT_EQ(s.leftClickAction(), LeftClickAction::toggle);
    EXPECT_EQ(s.defaultDuration(), DurationPreset::indefinite);
    EXPECT_EQ(s.batteryThreshold(), 20);
    EXPECT_TRUE(s.showTimeInPanel());
    EXPECT_FALSE(s.tintIconWhenActive());
    EXPECT_TRUE(s.batteryGuardEnabled());
    EXPECT_TRUE(s.respectLowPowerMode());
    EXPECT_TRUE(s.warnBeforeEnd());
    EXPECT_TRUE(s.hasCompletedOnboarding());
    EXPECT_TRUE(s.rules().isEmpty());
    EXPECT_EQ(s.shortcutRawValue(), "");
    EXPECT_EQ(s.shortcut(), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty()); // only an undecodable rule list is logged
    EXPECT_EQ(fileObject().value("vellmora_mode").toString(), "Display"); // nothing rewritten at start

    writeFile({{"vellmora_batteryThreshold", 99},
               {"vellmora_mode", "system"},
               {"vellmora_globalShortcut", 13},
               {"vellmora_defaultDuration", "minutes15"}});
    EXPECT_EQ(start().batteryThreshold(), 99);
    EXPECT_EQ(settings->mode(), PowerSession::Mode::system);
    EXPECT_EQ(settings->defaultDuration(), DurationPreset::minutes15);
    EXPECT_EQ(settings->shortcutRawValue(), "13"); // a number reads as its text, which names no shortcut
    EXPECT_EQ(settings->shortcut(), std::nullopt);
    writeFile({{"vellmora_batteryThreshold", qint64(-4000000000)}, {"vellmora_globalShortcut", "13:abc"}});
    EXPECT_EQ(start().batteryThreshold(), -4000000000); // used unchanged, no range check
    EXPECT_EQ(settings->shortcutRawValue(), "13:abc");
    EXPECT_EQ(settings->shortcut(), std::nullopt);
}

TEST_F(SettingsStoreTest, EmptyShortcutStaysNoneAndRemovingTheKeyBringsTheDefaultBack) {
    start().setShortcut(std::nullopt);
    EXPECT_EQ(fileObject().value("vellmora_globalShortcut"), QJsonValue(""));
    EXPECT_EQ(start().shortcut(), std::nullopt);
    EXPECT_EQ(settings->shortcutRawValue(), "");
    defaults->removeObject("vellmora_globalShortcut");
    ASSERT_TRUE(defaults->sync());
    EXPECT_EQ(start().shortcut(), Shortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

TEST_F(SettingsStoreTest, UndecodableRulesReadEmptyAndStayUntilTheNextRuleWrite) {
    // Valid JSON whose second kind is unknown. One such rule makes the entire list undecodable, so
    // the good cpu rule is not read either.
    const QByteArray bad = R"([{"kind":"cpu"},{"kind":"teleport"}])";
    writeFile({{"vellmora_rules", data(bad)}, {"vellmora_mode", "system"}});
    test::LogCapture log;
    SettingsStore& s = start();
    EXPECT_TRUE(s.rules().isEmpty());
    EXPECT_EQ(log.countContaining("app", "Unreadable setting vellmora_rules: "), 1);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().first().type, QtCriticalMsg);

    s.setMode(PowerSession::Mode::display);
    // Writing another key rewrites the file but carries the undecodable value along untouched.
    EXPECT_EQ(fileObject().value("vellmora_rules"), QJsonValue(data(bad)));
    // The edit starts from the empty list in memory, so the new schedule rule is the only one
    // afterwards and the old data is replaced.
    s.editRules([](QList<Rule>& rules) { rules.append(Rule(Rule::Kind::schedule)); });
    EXPECT_EQ(start().rules().size(), 1);
    EXPECT_EQ(settings->rules().first().kind, Rule::Kind::schedule);
}

// The file is written on the store's own thread, so the callback comes as soon as the value is stored
// and handed on; the file follows (and holds it for a new reader once the writes are done).
TEST_F(SettingsStoreTest, WritesAreStoredBeforeTheCallbackAndNotifyOnlyOnChange) {
    SettingsStore& s = start();
    std::optional<qint64> seenStored;
    // The fixture counts the calls; this one looks at the stored value as each arrives.
    QObject::connect(&s, &SettingsStore::edited,
                     [&] { seenStored = defaults->object("vellmora_batteryThreshold").toLongLong(); });
    s.setBatteryThreshold(20); // the current value
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(seenStored, 20);
    EXPECT_EQ(fileObject().value("vellmora_batteryThreshold"), QJsonValue(20));

    int notifiedAfterChange = -1;
    QObject::connect(&s, &SettingsStore::stateChanged, [&] { notifiedAfterChange = edits; });
    s.setBatteryThreshold(50);
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(notifiedAfterChange, 2); // observers hear after the callback ran
    EXPECT_EQ(seenStored, 50);
    ASSERT_TRUE(defaults->sync());
    EXPECT_EQ(SettingsFile(path).object("vellmora_batteryThreshold").toLongLong(), 50);

    s.setRules({});
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(edits, 3);
    s.editRules([](QList<Rule>&) {}); // an in-place edit is always a change
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(edits, 4);
}

TEST_F(SettingsStoreTest, ResetLeavesOnlyForeignKeys) {
    writeFile({{"other_key", 1}, {"Vellmora_mixedCase", true}, {"vellmora_unknownSetting", "x"}});
    SettingsStore& s = start();
    assignOthers(s);
    s.setBatteryThreshold(20);
    edits = notifications = 0;
    s.resetToDefaults();
    EXPECT_EQ(edits, announcedSettings());
    EXPECT_EQ(notifications, announcedSettings() - 1); // batteryThreshold was already the default
    expectTableDefaults(s);
    EXPECT_EQ(fileObject(), (QJsonObject{{"other_key", 1}, {"Vellmora_mixedCase", true}}));
    expectDefaults(start());
}

TEST_F(SettingsStoreTest, AFileThatIsNotJsonIsKeptAsideAndTheStoreStartsEmpty) {
    // The second input is valid JSON, but an array at the top level cannot hold keys, so it is
    // treated like text that does not parse.
    for (const QByteArray& bytes :
         {QByteArray("vellmora_mode=system"), QByteArray(R"([{"vellmora_mode":"system"}])")}) {
        writeBytes(bytes);
        test::LogCapture log;
        SettingsStore& s = start();
        expectDefaults(s);
        ASSERT_TRUE(defaults->setAside());
        EXPECT_EQ(log.countContaining("app", "Unreadable settings file"), 1);
        QFile kept(defaults->setAside()->keptAs);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // The unreadable file was moved, not copied; the next write then creates a new one holding
        // just the key that was set.
        EXPECT_FALSE(QFile::exists(path));
        s.setWarnBeforeEnd(false);
        EXPECT_EQ(fileObject(), (QJsonObject{{"vellmora_warnBeforeEnd", false}}));
    }
    EXPECT_EQ(QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"}).size(), 2);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenKeepsTheValueInMemory) {
    QFile blocker(dir.filePath("vellmora"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // the folder's path is a regular file
    blocker.close();
    test::LogCapture log;
    SettingsStore& s = start();
    s.setMode(PowerSession::Mode::system);
    EXPECT_EQ(s.mode(), PowerSession::Mode::system);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(defaults->sync());
    EXPECT_EQ(log.countContaining("app", "Could not store vellmora_mode: "), 1);
    s.editRules([](QList<Rule>& rules) { rules.append(Rule(Rule::Kind::cpu)); });
    EXPECT_EQ(s.rules().size(), 1);
    EXPECT_FALSE(defaults->sync());
    EXPECT_EQ(log.countContaining("app", "Could not store vellmora_rules: "), 1);
    s.resetToDefaults();
    expectTableDefaults(s);
    EXPECT_EQ(edits, 2 + announcedSettings());
}

TEST_F(SettingsStoreTest, RulesStoredAsBase64DataByOlderVersionsStillRead) {
    Rule rule(Rule::Kind::schedule);
    rule.schedule.weekdays = {1, 7};
    writeFile({{"vellmora_rules", data(Rule::encodeList({rule, Rule(Rule::Kind::cpu)}))}});
    SettingsStore& s = start();
    ASSERT_EQ(s.rules().size(), 2);
    EXPECT_EQ(s.rules().first(), rule);
    s.editRules([](QList<Rule>& rules) { rules.removeLast(); });
    EXPECT_EQ(fileObject().value("vellmora_rules"), QJsonValue(Rule::toJsonArray({rule})));
}

namespace {
// How a hand edit reaches the file: rewritten in place, or written beside it and renamed over it (which
// swaps the inode the watcher followed).
enum class EditBy { inPlace, rename };

// Once the store's writes are done.
void editByHand(SettingsFile& store, const QString& path, const QByteArray& bytes, EditBy how) {
    (void)store.sync();
    const QString target = how == EditBy::inPlace ? path : path + QStringLiteral(".edit");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (how == EditBy::rename) {
        ASSERT_EQ(::rename(qPrintable(target), qPrintable(path)), 0);
    }
}
} // namespace

TEST_F(SettingsStoreTest, AHandEditDuringARunIsReadInAndKeptByTheNextWrite) {
    // waitForWatcher false: the write follows the edit with no event loop turn in between.
    for (const auto& [how, waitForWatcher] :
         {std::pair{EditBy::inPlace, true}, {EditBy::rename, true}, {EditBy::rename, false}}) {
        SCOPED_TRACE(testing::Message() << int(how) << waitForWatcher);
        QFile::remove(path);
        SettingsStore& s = start();
        s.setBatteryThreshold(30);
        edits = notifications = 0;
        QJsonObject edited = fileObject();
        edited.insert("vellmora_batteryThreshold", 40);
        edited.insert("my_own_key", QJsonArray{1, "two"});
        editByHand(*defaults, path, QJsonDocument(edited).toJson(), how);
        if (waitForWatcher) {
            ASSERT_TRUE(test::waitUntil([&] { return s.batteryThreshold() == 40; }));
            EXPECT_EQ(edits, 1);
            EXPECT_EQ(notifications, 1);
        }
        s.setMode(PowerSession::Mode::system);
        // Without the watcher, the write itself finds the edit and reads it in when it is done.
        const QJsonObject json = fileObject();
        EXPECT_EQ(s.batteryThreshold(), 40);
        EXPECT_EQ(edits, 2);
        EXPECT_EQ(json.value("vellmora_batteryThreshold"), QJsonValue(40));
        EXPECT_EQ(json.value("my_own_key"), QJsonValue(QJsonArray{1, "two"}));
        EXPECT_EQ(json.value("vellmora_mode"), QJsonValue("system"));
        // A second edit after our write is seen too: the watch survived the replace.
        edited = json;
        edited.insert("vellmora_warnBeforeEnd", false);
        editByHand(*defaults, path, QJsonDocument(edited).toJson(), how);
        EXPECT_TRUE(test::waitUntil([&] { return !s.warnBeforeEnd(); }));
    }
}

TEST_F(SettingsStoreTest, HandEditedRulesAndRemovedKeysAreReadIn) {
    SettingsStore& s = start();
    s.setRules({Rule(Rule::Kind::cpu)});
    s.setMode(PowerSession::Mode::system);
    Rule rule(Rule::Kind::network);
    rule.networkThreshold = 999;
    editByHand(*defaults, path,
               QJsonDocument(QJsonObject{{"vellmora_rules", Rule::toJsonArray({rule})}}).toJson(),
               EditBy::rename);
    ASSERT_TRUE(test::waitUntil([&] { return s.rules() == QList<Rule>{rule}; }));
    EXPECT_EQ(s.mode(), PowerSession::Mode::display); // the key is gone, so the default holds
}

TEST_F(SettingsStoreTest, AFileBrokenByHandDuringARunIsKeptAsideOnceItStaysBroken) {
    SettingsStore& s = start();
    s.setBatteryThreshold(30);
    const QByteArray broken = R"({"vellmora_batteryThreshold": 45, oops)";
    editByHand(*defaults, path, broken, EditBy::inPlace);
    test::LogCapture log;
    // Seeing the broken file changes nothing: it may be half way through an edit.
    defaults->reload();
    EXPECT_EQ(s.batteryThreshold(), 30);
    EXPECT_TRUE(log.lines().isEmpty());
    QFile same(path);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), broken);

    // Nor does a write at once: it waits until the file has stayed broken a moment, then keeps it aside.
    s.setMode(PowerSession::Mode::system);
    EXPECT_EQ(s.mode(), PowerSession::Mode::system);
    EXPECT_TRUE(QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"}).isEmpty());
    ASSERT_TRUE(test::waitUntil(
        [&] { return !QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"}).isEmpty(); }));
    ASSERT_TRUE(defaults->sync()); // the write that set it aside is done and told
    const QStringList kept = QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"});
    ASSERT_EQ(kept.size(), 1);
    QFile aside(dir.filePath("vellmora/" + kept.first()));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), broken);
    EXPECT_EQ(log.countContaining("app", "Unreadable settings file"), 1);
    EXPECT_EQ(log.countContaining("app", qPrintable(kept.first())), 1); // the log names the copy
    EXPECT_EQ(fileObject(), (QJsonObject{{"vellmora_batteryThreshold", 30}, {"vellmora_mode", "system"}}));
}

TEST_F(SettingsStoreTest, AnUnreadableRuleListIsKeptInACopyBeforeARuleEditReplacesIt) {
    // A typo in a hand-written list: the store starts without rules, and the first rule edit would
    // otherwise throw the user's text away.
    const QByteArray file = R"({"vellmora_rules":[{"kind":"cpu"},{"kind":"cpuu"}],"vellmora_mode":"system"})";
    writeBytes(file);
    SettingsStore& s = start();
    EXPECT_TRUE(s.rules().isEmpty());
    // Needs no copy, because writing the mode leaves the list in the file as it is.
    s.setMode(PowerSession::Mode::display);
    EXPECT_TRUE(QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"}).isEmpty());

    test::LogCapture log;
    s.editRules([](QList<Rule>& rules) { rules.append(Rule(Rule::Kind::schedule)); });
    const QStringList kept = QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"});
    ASSERT_EQ(kept.size(), 1);
    const QJsonObject copy = [&] {
        QFile f(dir.filePath("vellmora/" + kept.first()));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }();
    // Only the rules are compared, since the mode in the file was changed after these bytes were
    // written.
    EXPECT_EQ(copy.value("vellmora_rules"), QJsonDocument::fromJson(file).object().value("vellmora_rules"));
    EXPECT_EQ(log.countContaining("app", "is kept as"), 1);
    EXPECT_EQ(fileObject().value("vellmora_rules").toArray().size(), 1);
    // Only once: the list now stored is ours and reads.
    s.setRules({});
    EXPECT_EQ(QDir(dir.filePath("vellmora")).entryList({"defaults.json.broken-*"}).size(), 1);
}

TEST_F(SettingsStoreTest, TheShowTimeSettingIsReadUnderItsFormerKeyUntilWrittenUnderItsNewOne) {
    writeFile({{"vellmora_showTimeInMenuBar", false}, {"other_key", 1}});
    EXPECT_FALSE(start().showTimeInPanel());
    EXPECT_TRUE(fileObject().contains("vellmora_showTimeInMenuBar")); // nothing is written at start
    settings->setMode(PowerSession::Mode::system);                    // another setting leaves it be
    EXPECT_FALSE(start().showTimeInPanel());

    settings->setShowTimeInPanel(false);
    EXPECT_EQ(
        fileObject(),
        (QJsonObject{{"vellmora_showTimeInPanel", false}, {"vellmora_mode", "system"}, {"other_key", 1}}));
    EXPECT_FALSE(start().showTimeInPanel());
    // Once the new key is there, the old one no longer counts, even written by hand.
    writeFile({{"vellmora_showTimeInMenuBar", false}, {"vellmora_showTimeInPanel", true}});
    EXPECT_TRUE(start().showTimeInPanel());
}

TEST_F(SettingsStoreTest, AnUnknownKeysNumberBeyondADoubleSurvivesAWrite) {
    writeBytes(R"({"vellmora_mode": "system", "their_id": 12345678901234567890, "vellmora_later": 1.50})");
    start().setWarnBeforeEnd(false);
    ASSERT_TRUE(defaults->sync());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(R"("their_id": 12345678901234567890)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("vellmora_later": 1.50)")) << text.constData();
}

// Rules as users make them: several apps to a rule, long names, other scripts, every kind, fixed ids.
QList<Rule> savedRules() {
    const auto rule = [](Rule::Kind kind, const char* id) {
        Rule r(kind);
        r.id = QUuid(QString::fromLatin1(id));
        return r;
    };
    Rule apps = rule(Rule::Kind::appsRunning, "0b8a4f6e-2c1d-4e3f-9a7b-5c6d7e8f9012");
    apps.apps = {
        {"org.gnome.Evolution.desktop", "Evolution"},
        {"libreoffice-writer.desktop", "LibreOffice Writer — Textverarbeitung mit sehr langem Namen"},
        {"org.kde.kate.desktop", "Kate"}};
    Rule front = rule(Rule::Kind::appFrontmost, "1c9b5a7f-3d2e-4f40-8b8c-6d7e8f901234");
    front.apps = {{"ru.yandex.Browser.desktop", "Яндекс Браузер"}, {"jp.example.Kana.desktop", "日本語入力"}};
    front.mode = PowerSession::Mode::system;
    Rule power = rule(Rule::Kind::powerAdapter, "2d0c6b80-4e3f-4051-9c9d-7e8f90123456");
    power.isEnabled = false;
    Rule network = rule(Rule::Kind::network, "3e1d7c91-5f40-4162-8dae-8f9012345678");
    network.networkThreshold = 1500;
    Rule cpu = rule(Rule::Kind::cpu, "4f2e8da2-6051-4273-9ebf-901234567890");
    cpu.cpuThreshold = 85;
    Rule schedule = rule(Rule::Kind::schedule, "503f9eb3-7162-4384-afc0-012345678901");
    schedule.schedule = {{1, 7}, {22, 30}, {6, 15}};
    return {
        apps,    front, power,   rule(Rule::Kind::externalDisplay, "6140afc4-8273-4495-b0d1-123456789012"),
        network, cpu,   schedule};
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SettingsStoreTest, RulesAreWrittenInTheTextEarlierVersionsWrote) {
    start().setRules(savedRules());
    (void)defaults->sync();
    QFile fixture(QStringLiteral(VELLMORA_TEST_FIXTURES "/settings/rules.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileBytes(path), fixture.readAll());
}

// Each edit leaves the file as writing the whole list anew would, whatever was written before it.
TEST_F(SettingsStoreTest, ARuleEditWritesTheSameTextAsTheWholeListWrittenAnew) {
    using Edit = std::function<void(QList<Rule>&)>;
    const QList<std::pair<const char*, Edit>> edits = {
        {"one switched", [](QList<Rule>& l) { l[3].isEnabled ^= true; }},
        {"an app renamed", [](QList<Rule>& l) { l[0].apps[1].name = QStringLiteral("Writer"); }},
        {"one added", [](QList<Rule>& l) { l.append(Rule(Rule::Kind::cpu)); }},
        {"the first removed", [](QList<Rule>& l) { l.removeFirst(); }},
        {"two swapped", [](QList<Rule>& l) { l.swapItemsAt(0, l.size() - 1); }},
        {"a changed copy, same id", [](QList<Rule>& l) { l.emplaceBack(Rule(l[1])).cpuThreshold = 5; }},
        {"an identical copy", [](QList<Rule>& l) { l.append(l[2]); }},
        {"all gone", [](QList<Rule>& l) { l.clear(); }},
        {"back", [](QList<Rule>& l) { l = savedRules(); }},
    };
    SettingsStore& s = start();
    s.setRules(savedRules());
    for (const auto& [what, edit] : edits) {
        s.editRules(edit);
        (void)defaults->sync();
        const SettingsText::Entries whole = {
            {SettingsStore::rulesKey.name, SettingsText::entry(Rule::toJsonArray(s.rules()))}};
        EXPECT_EQ(fileBytes(path), SettingsText::assemble(whole)) << what;
        // What the store holds for the key reads back as the list, too.
        EXPECT_EQ(Defaults(*defaults).decoded(SettingsStore::rulesKey).valueOr({}), s.rules()) << what;
    }
}
