// SPDX-License-Identifier: MIT
#include "Engine/Rule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {
// QJsonDocument::object() gives an empty object both when the text fails to parse and when its top
// level is an array. A typo in a test's JSON therefore reaches Rule::fromJson as {}, which is
// refused for having no kind, so a string in ObjectsThatFailToRead has to be well-formed JSON to
// exercise the fault it spells out.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Numbers the apps from 0, so a count of 3 gives App 0, App 1 and App 2. Tests below spell these
// names out in the texts they expect, so the pattern can't change without them. A count of 0
// leaves the list as the constructor made it, which is empty.
Rule withApps(Rule::Kind kind, int count) {
    Rule rule(kind);
    for (int i = 0; i < count; ++i)
        rule.apps.append({QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App %1").arg(i)});
    return rule;
}
} // namespace

TEST(RuleTest, NewRuleHasTheNewRuleValues) {
    const Rule a(Rule::Kind::network);
    const Rule b(Rule::Kind::network);
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_TRUE(a.isEnabled);
    EXPECT_EQ(a.mode, PowerSession::Mode::display);
    EXPECT_TRUE(a.apps.isEmpty());
    EXPECT_EQ(a.networkThreshold, 200);
    EXPECT_EQ(a.cpuThreshold, 40);
    EXPECT_EQ(a.schedule, ScheduleWindow::workingHours());
    // Weekdays count from Sunday as 1 to Saturday as 7, so 2 to 6 is Monday to Friday.
    EXPECT_EQ(ScheduleWindow::workingHours().weekdays, (QSet<qint64>{2, 3, 4, 5, 6}));
    EXPECT_EQ(ScheduleWindow::workingHours().start, (TimeOfDay{9, 0}));
    EXPECT_EQ(ScheduleWindow::workingHours().end, (TimeOfDay{18, 0}));
}

TEST(RuleTest, KindsInTheirOrderWithRawValuesAndVocabulary) {
    // This list and the symbols below run parallel to Rule::allKinds: entry i of each belongs to
    // the kind at index i. A new or moved kind needs the same change in both.
    const QStringList raws{"appsRunning", "appFrontmost", "powerAdapter", "externalDisplay",
                           "network",     "cpu",          "schedule"};
    const QStringList symbols{"application-x-executable-symbolic",
                              "focus-windows-symbolic",
                              "ac-adapter-symbolic",
                              "video-display-symbolic",
                              "folder-download-symbolic",
                              "cpu-symbolic",
                              "x-office-calendar-symbolic"};
    // Has to stop the test on a mismatch, since the loop indexes both lists with allKinds' size
    // and an eighth kind would read past their ends.
    ASSERT_EQ(Rule::allKinds.size(), 7u);
    for (size_t i = 0; i < Rule::allKinds.size(); ++i) {
        EXPECT_EQ(Rule::rawValue(Rule::allKinds[i]), raws[i]);
        EXPECT_EQ(Rule::kindFromRaw(raws[i]), Rule::allKinds[i]);
        EXPECT_EQ(Rule::symbolName(Rule::allKinds[i]), symbols[i]);
    }
    // Raw values match by exact case. Unknown text gives no kind at all instead of falling back to
    // a default one.
    EXPECT_EQ(Rule::kindFromRaw("CPU"), std::nullopt);
    // The static title takes only a kind and describes it in general; the member title() tested
    // further down works the chosen apps into its text.
    EXPECT_EQ(Rule::title(Rule::Kind::externalDisplay), "While an External Display Is Connected");
    EXPECT_EQ(Rule::title(Rule::Kind::appFrontmost), "While an App Is Frontmost");
    EXPECT_EQ(Rule::explanation(Rule::Kind::network), "Keeps your computer awake while data moves faster "
                                                      "than the threshold, and for a minute after it slows "
                                                      "down.");
    EXPECT_EQ(Rule::explanation(Rule::Kind::cpu),
              "Keeps your computer awake while the processor is busier than the "
              "threshold, for example during builds or renders.");
}

TEST(RuleTest, AppsSummaryAndTitles) {
    struct Case {
        int apps;
        const char* summary;
    } cases[] = {{0, "an app"}, {1, "App 0"}, {2, "App 0 or App 1"}, {4, "App 0 or 3 other apps"}};
    for (const Case& c : cases)
        EXPECT_EQ(withApps(Rule::Kind::appsRunning, c.apps).appsSummary(), c.summary);

    EXPECT_EQ(withApps(Rule::Kind::appsRunning, 0).title(), "While an app is running");
    EXPECT_EQ(withApps(Rule::Kind::appFrontmost, 2).title(), "While App 0 or App 1 is frontmost");
    EXPECT_EQ(Rule(Rule::Kind::powerAdapter).title(), "While on power adapter");
    EXPECT_EQ(Rule(Rule::Kind::externalDisplay).title(), "While an external display is connected");
    EXPECT_EQ(Rule(Rule::Kind::network).title(), "While downloading");
    EXPECT_EQ(Rule(Rule::Kind::cpu).title(), "While the CPU is busy");
    EXPECT_EQ(Rule(Rule::Kind::schedule).title(), "During scheduled hours");

    // Placeholders in app names are text, not placeholders.
    Rule odd(Rule::Kind::appsRunning);
    // The names have to go in with a single substitution pass. Filling "%1 or %2" one argument at
    // a time would first give "%2 or %2" and then "%1 or %1", because the second call would also
    // replace the text the first one had inserted.
    odd.apps = {{"a", "%2"}, {"b", "%1"}};
    EXPECT_EQ(odd.appsSummary(), "%2 or %1");
}

TEST(RuleTest, Details) {
    EXPECT_EQ(withApps(Rule::Kind::appFrontmost, 0).detail(), "No apps chosen");
    // The detail names each of the three apps, unlike appsSummary(), which shortens a list of four
    // to the first name and a count of 4 - 1 = 3 others.
    EXPECT_EQ(withApps(Rule::Kind::appsRunning, 3).detail(), "App 0, App 1, App 2");
    EXPECT_EQ(Rule(Rule::Kind::cpu).detail(), "Busier than 40 %");
    EXPECT_EQ(Rule(Rule::Kind::network).detail(), "Faster than 200 KB/s");
    Rule big(Rule::Kind::network);
    // Long enough for a locale to put group separators in; the default of 200 would look the same
    // with or without grouping.
    big.networkThreshold = 1234567;
    EXPECT_EQ(big.detail(), "Faster than 1234567 KB/s"); // no grouping
    EXPECT_EQ(Rule(Rule::Kind::powerAdapter).detail(), "Whenever the computer is plugged in");
    EXPECT_EQ(Rule(Rule::Kind::externalDisplay).detail(), "While a monitor is attached");
    const Rule schedule(Rule::Kind::schedule);
    // Compared with the schedule's own summary instead of a literal, because day names and times
    // are written differently from locale to locale.
    EXPECT_EQ(schedule.detail(), schedule.schedule.summary());
}

TEST(RuleTest, KindAloneReadsWithTheNewRuleValuesAndWritesAllKeys) {
    // The kind is the one key without a default: {} is refused in ObjectsThatFailToRead, while the
    // other keys may be left out and then take the values the constructor sets.
    const auto rule = Rule::fromJson(object(R"({"kind":"cpu"})"));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->kind, Rule::Kind::cpu);
    EXPECT_FALSE(rule->id.isNull());
    EXPECT_TRUE(rule->isEnabled);
    EXPECT_EQ(rule->mode, PowerSession::Mode::display);
    EXPECT_TRUE(rule->apps.isEmpty());
    EXPECT_EQ(rule->networkThreshold, 200);
    EXPECT_EQ(rule->cpuThreshold, 40);
    EXPECT_EQ(rule->schedule, ScheduleWindow::workingHours());

    const QJsonObject written = rule->toJson();
    // QJsonObject::keys() returns the keys sorted, so a new key belongs at its alphabetical place
    // here. A cpu rule also writes the apps and schedule it makes no use of, which keeps them
    // across a save if the kind is changed later.
    EXPECT_EQ(written.keys(), (QStringList{"apps", "cpuThreshold", "id", "isEnabled", "kind", "mode",
                                           "networkThreshold", "schedule"}));
    // QUuid writes lower-case digits, so the expected text is raised to upper case, the form in
    // which ids are saved.
    EXPECT_EQ(written.value("id").toString(), rule->id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(written.value("mode").toString(), "display");
    // JSON arrays compare element by element, while weekdays is an unordered QSet, so the days
    // have to be written in ascending order for this to hold.
    EXPECT_EQ(
        written.value("schedule").toObject(),
        object(R"({"weekdays":[2,3,4,5,6],"start":{"hour":9,"minute":0},"end":{"hour":18,"minute":0}})"));

    // Without an id every read makes a new identity.
    EXPECT_NE(Rule::fromJson(object(R"({"kind":"cpu"})"))->id, rule->id);
}

TEST(RuleTest, FullObjectRoundTrips) {
    Rule rule(Rule::Kind::appFrontmost);
    rule.isEnabled = false;
    rule.mode = PowerSession::Mode::system;
    rule.apps = {{"org.gnome.Terminal", "Terminal"}, {"org.kde.kate", "Kate \"editor\" ✓"}};
    // A double would round this to 2^63, so the rule comes back equal only if the number stays an
    // integer all the way through the JSON value.
    rule.networkThreshold = std::numeric_limits<qint64>::max();
    // Reading checks that a threshold is a whole number that fits, not that it is sensible, so a
    // negative one survives.
    rule.cpuThreshold = -1;
    // Day 42 and a window that runs past midnight are kept as they are: reading doesn't drop
    // unknown days or reorder the times.
    rule.schedule = {{7, 1, 4, 42}, {22, 15}, {6, 0}};
    const auto back = Rule::fromJson(rule.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rule);
    // Equal rules need equal hashes to work as keys in QHash or QSet, whatever order the weekdays
    // are iterated in.
    EXPECT_EQ(qHash(*back), qHash(rule));
}

// Rules saved before the app's key was named "desktopId" still read, and are written back under the new key.
TEST(RuleTest, AnAppSavedUnderTheOldKeyReadsAndIsWrittenUnderTheNewOne) {
    const auto rule = Rule::fromJson(
        object(R"({"kind":"appsRunning","apps":[{"bundleID":"org.gnome.Evince","name":"Evince"}]})"));
    ASSERT_TRUE(rule);
    // Stops the test on an empty list, on which the call to first() below would be invalid.
    ASSERT_EQ(rule->apps.size(), 1);
    EXPECT_EQ(rule->apps.first().desktopId, QStringLiteral("org.gnome.Evince"));
    const QJsonObject app = rule->toJson().value(QStringLiteral("apps")).toArray().first().toObject();
    EXPECT_EQ(app.value(QStringLiteral("desktopId")).toString(), QStringLiteral("org.gnome.Evince"));
    EXPECT_FALSE(app.contains(QStringLiteral("bundleID")));
}

TEST(RuleTest, NullsAndCaseOfTheIdentity) {
    // A null counts as a missing key for each field set to it here, and the unknown key "extra" is
    // ignored. This leniency doesn't reach into an app entry, where a null name makes the whole
    // rule fail.
    const auto rule = Rule::fromJson(object(
        R"({"kind":"appsRunning","id":"0f8fad5b-d9cb-469f-a165-70867728950e","isEnabled":null,"apps":null,)"
        R"("mode":null,"networkThreshold":null,"cpuThreshold":null,"schedule":null,"extra":[1,2]})"));
    ASSERT_TRUE(rule);
    // QUuid compares by value, so the letter case of the saved text makes no difference to the
    // identity; only the writing side is fixed to upper case.
    EXPECT_EQ(rule->id, QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_TRUE(rule->isEnabled);
    EXPECT_TRUE(rule->apps.isEmpty());
    EXPECT_EQ(rule->mode, PowerSession::Mode::display);
    EXPECT_EQ(rule->schedule, ScheduleWindow::workingHours());
    EXPECT_EQ(rule->toJson().value("id").toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");

    const auto nested = Rule::fromJson(object(
        R"({"kind":"schedule","schedule":{"weekdays":[3,3,1],"start":{"hour":23,"minute":0},"end":{"hour":2,"minute":0}}})"));
    ASSERT_TRUE(nested);
    // The repeated 3 collapses because the days are a set. The start of 23:00 after the end of
    // 02:00 is accepted as a window over midnight.
    EXPECT_EQ(nested->schedule.weekdays, (QSet<qint64>{1, 3}));
}

TEST(RuleTest, ObjectsThatFailToRead) {
    // Types aren't converted: 1 is not true, "40" is not 40, 40.5 is not a whole number, and 1e30
    // is beyond a qint64, which ends near 9.2e18. An id in braces is refused although QUuid itself
    // would parse it. Fields that a cpu rule has no use for, such as apps and schedule, are
    // checked just as strictly.
    const char* bad[] = {
        R"({})",
        R"({"kind":null})",
        R"({"kind":"Cpu"})",
        R"({"kind":3})",
        R"({"kind":"cpu","mode":"fast"})",
        R"({"kind":"cpu","mode":"Display"})",
        R"({"kind":"cpu","id":"not-a-uuid"})",
        R"({"kind":"cpu","id":"{0f8fad5b-d9cb-469f-a165-70867728950e}"})",
        R"({"kind":"cpu","id":42})",
        R"({"kind":"cpu","isEnabled":1})",
        R"({"kind":"cpu","isEnabled":"true"})",
        R"({"kind":"cpu","cpuThreshold":"40"})",
        R"({"kind":"cpu","cpuThreshold":40.5})",
        R"({"kind":"cpu","networkThreshold":1e30})",
        R"({"kind":"cpu","apps":{}})",
        R"({"kind":"cpu","apps":[{"desktopId":"a"}]})",
        R"({"kind":"cpu","apps":[{"desktopId":"a","name":null}]})",
        R"({"kind":"cpu","apps":[{"desktopId":1,"name":"A"}]})",
        R"({"kind":"cpu","apps":["a"]})",
        R"({"kind":"cpu","schedule":{"weekdays":[2],"start":{"hour":9,"minute":0}}})",
        R"({"kind":"cpu","schedule":{"weekdays":[2],"start":{"hour":9},"end":{"hour":18,"minute":0}}})",
        R"({"kind":"cpu","schedule":{"weekdays":["Mon"],"start":{"hour":9,"minute":0},"end":{"hour":18,"minute":0}}})",
        R"({"kind":"cpu","schedule":{"weekdays":2,"start":{"hour":9,"minute":0},"end":{"hour":18,"minute":0}}})",
        R"({"kind":"cpu","schedule":[]})",
    };
    for (const char* json : bad) {
        const auto rule = Rule::fromJson(object(json));
        EXPECT_FALSE(rule) << json;
        // The error may be read only from a failed result, so a rule that unexpectedly reads is
        // reported above without touching it.
        if (!rule) {
            EXPECT_FALSE(rule.error().message.isEmpty()) << json;
        }
    }
    EXPECT_FALSE(Rule::fromJson(QJsonValue(QStringLiteral("cpu"))));
}

TEST(RuleTest, ListReadsAllOrNothing) {
    const QByteArray good = R"([{"kind":"cpu"},{"kind":"network"},{"kind":"schedule"}])";
    ASSERT_TRUE(Rule::decodeList(good));
    EXPECT_EQ(Rule::decodeList(good)->size(), 3);

    // The bad rule sits between two good ones in the first two lists, so returning just the rules
    // before it, or skipping it, would show up as a wrong success. The others fail as a whole: an
    // object instead of an array, text that isn't JSON, no text, and text after the array.
    const QByteArray lists[] = {
        R"([{"kind":"cpu"},{"kind":"sometimes"},{"kind":"schedule"}])",
        R"([{"kind":"cpu"},{"kind":"network","mode":"always"},{"kind":"schedule"}])",
        R"({"kind":"cpu"})",
        "not json",
        "",
        R"([{"kind":"cpu"}] trailing)",
    };
    for (const QByteArray& data : lists) {
        const auto list = Rule::decodeList(data);
        EXPECT_FALSE(list) << data.constData();
        if (!list) {
            EXPECT_FALSE(list.error().message.isEmpty()) << data.constData();
        }
    }
    // Relies on the list with the kind "sometimes" staying first. The message has to quote the
    // offending value so that the bad rule can be found.
    const auto first = Rule::decodeList(lists[0]);
    ASSERT_FALSE(first);
    EXPECT_TRUE(first.error().message.contains("sometimes")) << first.error().message.toStdString();

    // An empty array is a valid list of no rules, whereas the empty text above is an error.
    ASSERT_TRUE(Rule::decodeList("[]"));
    EXPECT_TRUE(Rule::decodeList("[]")->isEmpty());
}

TEST(RuleTest, WrittenListReadsBackIdentically) {
    QList<Rule> rules;
    // The enum value doubles as the number of apps, which gives the rules lists of different
    // lengths and so makes a mix-up between them visible.
    for (Rule::Kind kind : Rule::allKinds)
        rules.append(withApps(kind, int(kind)));
    // Indexes follow Rule::allKinds, so 4 is the network rule and 6 below is the schedule rule.
    rules[4].networkThreshold = 9000;
    // No days and equal times are the values easiest to lose on the way, for example by being
    // taken for a missing schedule and replaced by the working hours.
    rules[6].schedule = {{}, {0, 0}, {0, 0}};
    const QByteArray data = Rule::encodeList(rules);
    EXPECT_FALSE(data.contains('\n')); // compact
    const auto back = Rule::decodeList(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rules);
    // Encoding what was read gives the same bytes, so loading and saving without an edit leaves
    // the stored data unchanged.
    EXPECT_EQ(Rule::encodeList(*back), data);
}
