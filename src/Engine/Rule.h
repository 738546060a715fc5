// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Engine/AppRef.h"
#include "Engine/PowerSession.h"
#include "Engine/ScheduleWindow.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// One automatic rule. Every rule carries all fields whatever its kind; a kind reads only its own.
struct Rule {
    // What differs between the kinds lives in one row each of RuleKindDescriptor.cpp.
    enum class Kind { appsRunning, appFrontmost, powerAdapter, externalDisplay, network, cpu, schedule };
    static constexpr std::array<Kind, 7> allKinds{
        Kind::appsRunning, Kind::appFrontmost, Kind::powerAdapter, Kind::externalDisplay,
        Kind::network,     Kind::cpu,          Kind::schedule};

    QUuid id;
    Kind kind = Kind::appsRunning;
    bool isEnabled = true;
    PowerSession::Mode mode = PowerSession::Mode::display;
    QList<AppRef> apps;
    qint64 networkThreshold = 200; // KB/s, 1 KB = 1000 bytes
    qint64 cpuThreshold = 40;      // percent
    ScheduleWindow schedule = ScheduleWindow::workingHours();

    // A new rule of that kind with a fresh identity and the new-rule values.
    explicit Rule(Kind kind = Kind::appsRunning);

    bool operator==(const Rule&) const = default;

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);

    // The display vocabulary of a kind, from its descriptor.
    static QString title(Kind kind);
    static QString explanation(Kind kind);
    static QString symbolName(Kind kind);

    // The texts of one rule.
    QString title() const;
    // The title with the first app written as `firstName`, as a view shortens a long name.
    QString title(const QString& firstName) const;
    QString appsSummary() const;
    QString detail() const;

    // One rule as its JSON object; reading fails, with the reason, as a whole or not at all.
    QJsonObject toJson() const;
    static Result<Rule> fromJson(const QJsonValue& json);

    // The stored list: a compact JSON array of rule objects. One bad element fails the whole list.
    static QJsonArray toJsonArray(const QList<Rule>& rules);
    static Result<QList<Rule>> fromJsonArray(const QJsonArray& array);
    static QByteArray encodeList(const QList<Rule>& rules);
    static Result<QList<Rule>> decodeList(const QByteArray& data);
};

inline size_t qHash(const Rule& rule, size_t seed = 0) {
    return qHashMulti(seed, rule.id, int(rule.kind), rule.isEnabled, int(rule.mode),
                      qHashRange(rule.apps.begin(), rule.apps.end()), rule.networkThreshold,
                      rule.cpuThreshold, rule.schedule);
}
