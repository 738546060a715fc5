// SPDX-License-Identifier: MIT
#include "Engine/Rule.h"

#include "Base/Translation.h"

#include "Engine/RuleKindDescriptor.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

// ---- reading -------------------------------------------------------------------------------------------

// Collects the first reason a read failed.
struct Reader {
    // Stays empty until the first fail(); readFields stops at that point, and fromJson hands this
    // text on as the message of its Error.
    QString error;
    // Returns false whatever happens, so a reader can set the reason and give up in one statement,
    // as in "return reader.fail(...)". A later reason does not replace the first one.
    bool fail(const QString& reason) {
        if (error.isEmpty()) error = reason;
        return false;
    }
};

// JSON null counts as absent. For the optional keys in readFields this means the value set by the
// Rule constructor stays, instead of the read failing on a wrong type.
bool present(const QJsonObject& object, const QString& key) {
    return object.contains(key) && !object.value(key).isNull() && !object.value(key).isUndefined();
}

// Gives the number only when it is whole and fits 64 bits, so a threshold such as 40.5 is refused
// rather than rounded.
std::optional<qint64> exactInteger(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    // toInteger gives the default for a fraction or a number outside 64 bits; two defaults tell it apart.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    // For 0.5 the two calls give 0 and 1, which differ, so there is no integer. For 7 both give 7,
    // and for a real 0 both give 0.
    if (a != b) return std::nullopt;
    return a;
}

// Like readString and readObject below, writes `out` only on success and puts `what`, the path of
// the value, in front of the reason, as in "schedule.start.hour: not an integer".
bool readInteger(const QJsonValue& value, const QString& what, qint64& out, Reader& reader) {
    const auto integer = exactInteger(value);
    if (!integer) return reader.fail(what + QStringLiteral(": not an integer"));
    out = *integer;
    return true;
}

bool readString(const QJsonValue& value, const QString& what, QString& out, Reader& reader) {
    if (!value.isString()) return reader.fail(what + QStringLiteral(": not a string"));
    out = value.toString();
    return true;
}

bool readObject(const QJsonValue& value, const QString& what, QJsonObject& out, Reader& reader) {
    if (!value.isObject()) return reader.fail(what + QStringLiteral(": not an object"));
    out = value.toObject();
    return true;
}

// A key that an app, schedule or time object must have (null counts as missing).
bool required(const QJsonObject& object, const QString& key, const QString& what, Reader& reader) {
    if (present(object, key)) return true;
    return reader.fail(what + QStringLiteral(": missing \"") + key + QStringLiteral("\""));
}

// Takes exactly the 8-4-4-4-12 form in either letter case, which is what toJson writes.
bool readUuid(const QJsonValue& value, QUuid& out, Reader& reader) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    QString text;
    if (!readString(value, QStringLiteral("id"), text, reader)) return false;
    // The form is checked before the conversion because QUuid::fromString reports bad text only by
    // returning a null UUID, and it also takes text in braces.
    if (!form.match(text).hasMatch()) return reader.fail(QStringLiteral("id: not a UUID"));
    out = QUuid::fromString(text);
    return true;
}

bool readApp(const QJsonValue& value, const QString& what, AppRef& out, Reader& reader) {
    QJsonObject object;
    if (!readObject(value, what, object, reader)) return false;
    // Files written before the key was renamed name the desktop id by the former key; the next write
    // renames it.
    const QString formerIdKey = QStringLiteral("bundleID");
    // The current key wins when both are there. With neither, the current key is chosen too, so
    // the error reads: missing "desktopId". The test is contains(), not present(), so a null under
    // the current key does not fall back to the former one.
    const QString idKey = object.contains(QStringLiteral("desktopId")) || !object.contains(formerIdKey)
                              ? QStringLiteral("desktopId")
                              : formerIdKey;
    // The && chain stops at the first failure. Both keys are checked for presence before either is
    // read as a string, so a missing name is reported ahead of a desktop id of the wrong type.
    return required(object, idKey, what, reader) && required(object, QStringLiteral("name"), what, reader) &&
           readString(object.value(idKey), what + u'.' + idKey, out.desktopId, reader) &&
           readString(object.value(QStringLiteral("name")), what + QStringLiteral(".name"), out.name, reader);
}

// Collects into a local list, so `out` keeps its old value if an element is bad. An empty array is
// valid and gives a rule without apps, which isComplete() then reports as incomplete.
bool readApps(const QJsonValue& value, QList<AppRef>& out, Reader& reader) {
    if (!value.isArray()) return reader.fail(QStringLiteral("apps: not an array"));
    QList<AppRef> apps;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        AppRef app;
        // The index counts from 0: a second app without a name fails with: apps[1]: missing
        // "name".
        if (!readApp(array.at(i), QStringLiteral("apps[%1]").arg(i), app, reader)) return false;
        apps.append(app);
    }
    out = apps;
    return true;
}

// May have written out.hour when the minute fails, so readSchedule passes it the times of a local
// window. Ranges are not checked at this point; RulesEngine::nextDate gives no date for an hour
// outside 0 to 23 or a minute outside 0 to 59.
bool readTime(const QJsonValue& value, const QString& what, TimeOfDay& out, Reader& reader) {
    QJsonObject object;
    if (!readObject(value, what, object, reader)) return false;
    return required(object, QStringLiteral("hour"), what, reader) &&
           required(object, QStringLiteral("minute"), what, reader) &&
           readInteger(object.value(QStringLiteral("hour")), what + QStringLiteral(".hour"), out.hour,
                       reader) &&
           readInteger(object.value(QStringLiteral("minute")), what + QStringLiteral(".minute"), out.minute,
                       reader);
}

bool readSchedule(const QJsonValue& value, ScheduleWindow& out, Reader& reader) {
    const QString what = QStringLiteral("schedule");
    QJsonObject object;
    if (!readObject(value, what, object, reader)) return false;
    // Unlike the keys of the rule itself, these three have no fallback: a schedule that is present
    // must be whole.
    if (!required(object, QStringLiteral("weekdays"), what, reader) ||
        !required(object, QStringLiteral("start"), what, reader) ||
        !required(object, QStringLiteral("end"), what, reader))
        return false;
    const QJsonValue days = object.value(QStringLiteral("weekdays"));
    if (!days.isArray()) return reader.fail(QStringLiteral("schedule.weekdays: not an array"));
    // Filled step by step and copied to `out` at the end, so a failure halfway leaves the caller's
    // schedule as it was.
    ScheduleWindow window;
    for (const QJsonValue& day : days.toArray()) {
        qint64 number = 0;
        if (!readInteger(day, QStringLiteral("schedule.weekdays"), number, reader)) return false;
        // The days form a set, so [1, 1, 2] is read as the two days 1 and 2.
        window.weekdays.insert(number);
    }
    if (!readTime(object.value(QStringLiteral("start")), QStringLiteral("schedule.start"), window.start,
                  reader) ||
        !readTime(object.value(QStringLiteral("end")), QStringLiteral("schedule.end"), window.end, reader))
        return false;
    out = window;
    return true;
}

// Overwrites just the fields whose keys are present; the others keep what the constructor gave
// them. {"kind": "cpu"} thus becomes an enabled rule with a fresh id, display mode and a threshold
// of 40 percent. On failure `rule` may be partly filled, and fromJson then drops it.
bool readFields(const QJsonObject& object, Rule& rule, Reader& reader) {
    if (present(object, QStringLiteral("id")) &&
        !readUuid(object.value(QStringLiteral("id")), rule.id, reader))
        return false;
    if (present(object, QStringLiteral("isEnabled"))) {
        const QJsonValue value = object.value(QStringLiteral("isEnabled"));
        if (!value.isBool()) return reader.fail(QStringLiteral("isEnabled: not a Boolean"));
        rule.isEnabled = value.toBool();
    }
    if (present(object, QStringLiteral("mode"))) {
        QString raw;
        if (!readString(object.value(QStringLiteral("mode")), QStringLiteral("mode"), raw, reader))
            return false;
        const auto mode = PowerSession::modeFromRaw(raw);
        // An unknown mode fails the read instead of falling back to the default, which would
        // silently change what the rule does once the list is saved again.
        if (!mode) return reader.fail(QStringLiteral("mode: unknown value \"%1\"").arg(raw));
        rule.mode = *mode;
    }
    if (present(object, QStringLiteral("apps")) &&
        !readApps(object.value(QStringLiteral("apps")), rule.apps, reader))
        return false;
    if (present(object, QStringLiteral("networkThreshold")) &&
        !readInteger(object.value(QStringLiteral("networkThreshold")), QStringLiteral("networkThreshold"),
                     rule.networkThreshold, reader))
        return false;
    if (present(object, QStringLiteral("cpuThreshold")) &&
        !readInteger(object.value(QStringLiteral("cpuThreshold")), QStringLiteral("cpuThreshold"),
                     rule.cpuThreshold, reader))
        return false;
    if (present(object, QStringLiteral("schedule")) &&
        !readSchedule(object.value(QStringLiteral("schedule")), rule.schedule, reader))
        return false;
    return true;
}

// ---- writing -------------------------------------------------------------------------------------------

QJsonObject timeJson(const TimeOfDay& time) {
    return {{QStringLiteral("hour"), time.hour}, {QStringLiteral("minute"), time.minute}};
}

QJsonObject scheduleJson(const ScheduleWindow& window) {
    QList<qint64> days(window.weekdays.begin(), window.weekdays.end());
    // A set has no fixed order. Sorting gives equal schedules the same JSON, whatever order the
    // days were added in.
    std::sort(days.begin(), days.end());
    QJsonArray weekdays;
    for (qint64 day : days)
        weekdays.append(day);
    return {{QStringLiteral("weekdays"), weekdays},
            {QStringLiteral("start"), timeJson(window.start)},
            {QStringLiteral("end"), timeJson(window.end)}};
}
} // namespace

// Each call draws a new random id, and the comparison includes it, so two rules made this way
// differ even with the same settings. fromJson starts from here too and replaces the id when the
// object has one.
Rule::Rule(Kind kind) : id(QUuid::createUuid()), kind(kind) {}

// This text is stored in the settings and read back by kindFromRaw. Changing one in the descriptor
// table makes rules saved with the old text fail as an unknown kind.
QString Rule::rawValue(Kind kind) {
    return QString::fromLatin1(RuleKindDescriptor::of(kind).rawValue);
}

// Compares exactly, letter case included: "cpu" is found, "CPU" is not.
std::optional<Rule::Kind> Rule::kindFromRaw(const QString& raw) {
    for (Kind kind : allKinds)
        if (raw == rawValue(kind)) return kind;
    return std::nullopt;
}

QString Rule::title(Kind kind) {
    return translated("Rule", RuleKindDescriptor::of(kind).title);
}

QString Rule::explanation(Kind kind) {
    return translated("Rule", RuleKindDescriptor::of(kind).explanation);
}

QString Rule::symbolName(Kind kind) {
    return QString::fromLatin1(RuleKindDescriptor::of(kind).symbolName);
}

QString Rule::title() const {
    const auto& descriptor = RuleKindDescriptor::of(kind);
    // Only the app sections have a %1 in ruleTitle, so the others must skip arg(), which would
    // find no place for its text.
    if (descriptor.section == RuleKindDescriptor::Section::apps)
        return translated("Rule", descriptor.ruleTitle).arg(appsSummary());
    return translated("Rule", descriptor.ruleTitle);
}

QString Rule::title(const QString& firstName) const {
    // Without apps there is no first name to replace, and first() must not be called on an empty
    // list.
    if (apps.isEmpty()) return title();
    // Works on a copy, so this rule keeps the full name that toJson() stores. The shortened name
    // then reaches the title through appsSummary().
    Rule shortened = *this;
    shortened.apps.first().name = firstName;
    return shortened.title();
}

QString Rule::appsSummary() const {
    switch (apps.size()) {
    case 0:
        return QCoreApplication::translate("Rule", "an app");
    case 1:
        return apps.first().name;
    case 2:
        // Both names go into one arg() call, which fills the places in a single pass. With two
        // chained calls, a first name that contains "%2" would be taken for a place to fill.
        return QCoreApplication::translate("Rule", "%1 or %2").arg(apps.at(0).name, apps.at(1).name);
    default:
        // The count leaves out the app that is named: with three apps it reads "A or 2 other
        // apps".
        return QCoreApplication::translate("Rule", "%1 or %2 other apps")
            .arg(apps.first().name, QString::number(apps.size() - 1));
    }
}

QString Rule::detail() const {
    using Section = RuleKindDescriptor::Section;
    const auto& descriptor = RuleKindDescriptor::of(kind);
    switch (descriptor.section) {
    case Section::apps: {
        if (apps.isEmpty()) return QCoreApplication::translate("Rule", "No apps chosen");
        QStringList names;
        for (const AppRef& app : apps)
            names << app.name;
        return names.join(QStringLiteral(", "));
    }
    case Section::none:
        return translated("Rule", descriptor.detail);
    case Section::network:
    case Section::cpu:
        // The dereference relies on threshold() returning a value for exactly these two sections.
        // A new section that joins these cases needs a value there as well.
        return translated("Rule", descriptor.detail).arg(QString::number(*descriptor.threshold(*this)));
    case Section::schedule:
        return schedule.summary();
    }
    return {};
}

// Writes all fields whatever the kind, so values the kind does not read, such as the apps of a
// schedule rule, survive saving and loading.
QJsonObject Rule::toJson() const {
    QJsonArray appList;
    for (const AppRef& app : apps)
        appList.append(
            QJsonObject{{QStringLiteral("desktopId"), app.desktopId}, {QStringLiteral("name"), app.name}});
    // Without braces, because readUuid refuses them.
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("kind"), rawValue(kind)},
            {QStringLiteral("isEnabled"), isEnabled},
            {QStringLiteral("mode"), PowerSession::rawValue(mode)},
            {QStringLiteral("apps"), appList},
            {QStringLiteral("networkThreshold"), networkThreshold},
            {QStringLiteral("cpuThreshold"), cpuThreshold},
            {QStringLiteral("schedule"), scheduleJson(schedule)}};
}

// The kind is the one key a rule must have, and it is read first because the constructor needs it.
// A missing key gives an undefined value, which fails the same string test as a number would.
Result<Rule> Rule::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return Error{QStringLiteral("not an object")};
    const QJsonObject object = json.toObject();
    const QJsonValue kindValue = object.value(QStringLiteral("kind"));
    if (!kindValue.isString()) return Error{QStringLiteral("kind: missing or not a string")};
    const auto kind = kindFromRaw(kindValue.toString());
    if (!kind) return Error{QStringLiteral("kind: unknown value \"%1\"").arg(kindValue.toString())};
    Rule rule(*kind);
    Reader reader;
    if (!readFields(object, rule, reader)) return Error{reader.error};
    return rule;
}

QJsonArray Rule::toJsonArray(const QList<Rule>& rules) {
    QJsonArray array;
    for (const Rule& rule : rules)
        array.append(rule.toJson());
    return array;
}

Result<QList<Rule>> Rule::fromJsonArray(const QJsonArray& array) {
    QList<Rule> rules;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const auto rule = fromJson(array.at(i));
        // Puts the position, counted from 0, in front of the reason: a bad mode in the second rule
        // reads "rule 1: mode: unknown value ...". The rules read so far are dropped.
        if (!rule) return Error{QStringLiteral("rule %1: %2").arg(QString::number(i), rule.error().message)};
        rules.append(*rule);
    }
    return rules;
}

QByteArray Rule::encodeList(const QList<Rule>& rules) {
    return QJsonDocument(toJsonArray(rules)).toJson(QJsonDocument::Compact);
}

// Fails in three stages: text that is not JSON, reported with its offset; JSON that is not an
// array; then the first bad rule. "[]" succeeds with an empty list, so callers can tell having no
// rules from a failed read.
Result<QList<Rule>> Rule::decodeList(const QByteArray& data) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error{parseError.errorString() + QStringLiteral(" at offset %1").arg(parseError.offset)};
    if (!document.isArray()) return Error{QStringLiteral("not a JSON array")};
    return fromJsonArray(document.array());
}
