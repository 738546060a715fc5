// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DeadlineScheduling.h"
#include "Engine/Rule.h"
#include "Engine/RuleActivation.h"
#include "Engine/RuleStatus.h"
#include "Engine/Sensors.h"
#include "Engine/ThresholdDetector.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// Decides which automatic rules hold now: the satisfied rules, those paused by Stop, and the battery
// guard's block; from them come the activations handed to the power assertion.
class RulesEngine final : public QObject {
    Q_OBJECT
  public:
    using Clock = std::function<QDateTime()>;

    // Without a scheduler the engine makes its own deadline timer (leeway 1 s).
    RulesEngine(
        Sensors& sensors, std::unique_ptr<DeadlineScheduling> scheduler = nullptr,
        Clock now = [] { return QDateTime::currentDateTimeUtc(); },
        QTimeZone zone = QTimeZone::systemTimeZone());
    ~RulesEngine() override;

    const QList<Rule>& rules() const { return ruleList; }
    const QSet<QUuid>& satisfied() const { return satisfiedIDs; }
    const QSet<QUuid>& suppressed() const { return suppressedIDs; }
    bool isBlocked() const { return blocked; }
    void setBlocked(bool value);
    const std::map<QUuid, ThresholdDetector>& detectors() const { return detectorMap; }

    // The zone schedule rules are decided in; the model passes the current one after a clock change.
    const QTimeZone& timeZone() const { return zone_; }
    void setTimeZone(const QTimeZone& zone) { zone_ = zone; }

    void update(const QList<Rule>& rules);
    void evaluate();
    void record(double value, Rule::Kind kind, const QDateTime& at);
    void suppressActive();

    RuleStatus status(const Rule& rule) const;
    QList<Rule> activeRules() const;
    QList<RuleActivation> activations() const;

    bool isSatisfied(const Rule& rule, const QDateTime& at) const;
    QString reason(const Rule& rule) const;
    void scheduleNextCheck(const QDateTime& after);

    // The first instant strictly after `after` whose local time in the zone is time:00. A time skipped by a
    // daylight-saving change gives the first existing time after the gap; a repeated one its first
    // occurrence.
    static std::optional<QDateTime> nextDate(const TimeOfDay& time, const QDateTime& after,
                                             const QTimeZone& zone);

  signals:
    // Work was done: after every evaluate(), and after setBlocked() with a new value and suppressActive(),
    // which evaluate nothing but change the activations. The application model acts on it.
    void evaluated();
    // The rules, the satisfied or paused ones or the block differ from before.
    void stateChanged();

  private:
    Sensors& sensors;
    std::unique_ptr<DeadlineScheduling> scheduler;
    Clock now;
    QTimeZone zone_;
    QList<Rule> ruleList;
    QSet<QUuid> ruleIDs; // of ruleList, so a status is found without walking the list
    QSet<QUuid> satisfiedIDs;
    QSet<QUuid> suppressedIDs;
    bool blocked = false;
    std::map<QUuid, ThresholdDetector> detectorMap;
};
