// SPDX-License-Identifier: MIT
#include "Engine/RulesEngine.h"

#include "Base/Assign.h"
#include "Engine/DeadlineTimer.h"
#include "Engine/RuleKindDescriptor.h"

#include <QTime>
#include <algorithm>
#include <chrono>

namespace {
// update() gives this and the cooldown to each new ThresholdDetector, for network and CPU rules
// alike.
constexpr int64_t activationSamples = 2;
// The explanation of the network kind promises "a minute after it slows down", so a change here
// needs a change to that text.
constexpr double cooldownSeconds = 60;
// Used by reason() when no app of the rule holds any more. It is left untranslated, like the
// descriptor's reason text.
const QString someApp = QStringLiteral("An app");

using Sensor = RuleKindDescriptor::Sensor;

const RuleKindDescriptor& descriptorOf(const Rule& rule) {
    return RuleKindDescriptor::of(rule.kind);
}

// Whether some enabled rule is decided from that sensor.
bool reads(const QList<Rule>& rules, Sensor sensor) {
    // Disabled rules do not count, so update() turns a sampler off once the last enabled rule that
    // reads it is gone.
    return std::any_of(rules.begin(), rules.end(),
                       [&](const Rule& r) { return r.isEnabled && descriptorOf(r).sensor == sensor; });
}

// The first of an app rule's apps that meets its condition now.
const AppRef* holdingApp(const Rule& rule, const Sensors& sensors) {
    // Apps are tried in the rule's order: if the second and third are running, the second is the
    // one named in the reason.
    const auto holds = [&](const AppRef& app) {
        switch (descriptorOf(rule).sensor) {
        case Sensor::runningApps:
            return sensors.runningApps().contains(app.desktopId);
        case Sensor::frontmostApp:
            return sensors.frontmostApp() == app.desktopId;
        case Sensor::powerSource:
        case Sensor::displays:
        case Sensor::networkSamples:
        case Sensor::cpuSamples:
        case Sensor::clock:
            return false;
        }
        return false;
    };
    const auto app = std::find_if(rule.apps.begin(), rule.apps.end(), holds);
    // The pointer goes into rule.apps, so it is valid only as long as that list lives unchanged.
    return app == rule.apps.end() ? nullptr : &*app;
}

// The instant of a local date and time in the zone, following the stated gap and overlap policies.
std::optional<QDateTime> localInstant(const QDate& date, const QTime& time, const QTimeZone& zone) {
    // The wall time read as if it were UTC. Subtracting the zone's offset gives the real instant,
    // but the offset itself depends on that instant, hence the two guesses from half a day before
    // and after.
    const qint64 naive = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 halfDay = 12LL * 3600 * 1000;
    const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(naive - halfDay, QTimeZone::utc()));
    const int after = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(naive + halfDay, QTimeZone::utc()));
    std::optional<qint64> best;
    for (const int offset : {before, after}) {
        const qint64 candidate = naive - qint64(offset) * 1000;
        const int actual = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(candidate, QTimeZone::utc()));
        // A guess counts only if its offset really applies at that instant. When clocks go back
        // from +2 to +1 at 01:00 UTC, 02:30 happens twice, at 00:30 and 01:30 UTC; both pass and
        // the earlier is kept.
        if (actual == offset && (!best || candidate < *best)) best = candidate;
    }
    if (best) return QDateTime::fromMSecsSinceEpoch(*best, QTimeZone::utc());
    // In a gap: the clocks jump over this time; the first existing time is the transition itself.
    const qint64 earliest = naive - qint64(std::max(before, after)) * 1000;
    // When clocks go from +1 to +2 at 01:00 UTC, 02:30 does not exist. The larger offset gives
    // 00:30 UTC, which lies before the change, so the next transition found is 01:00 UTC.
    const auto transition = zone.nextTransition(QDateTime::fromMSecsSinceEpoch(earliest, QTimeZone::utc()));
    if (!transition.atUtc.isValid()) return std::nullopt;
    return transition.atUtc.toUTC();
}
} // namespace

RulesEngine::RulesEngine(Sensors& s, std::unique_ptr<DeadlineScheduling> sched, Clock clock, QTimeZone zone)
    : sensors(s), scheduler(std::move(sched)), now(std::move(clock)), zone_(std::move(zone)) {
    if (!scheduler) scheduler = std::make_unique<DeadlineTimer>(std::chrono::seconds(1));
}

RulesEngine::~RulesEngine() = default;

void RulesEngine::setBlocked(bool value) {
    // Blocking leaves the satisfied and suppressed sets alone; activeRules() just returns nothing
    // meanwhile. Unblocking therefore brings the rules back without a new evaluation.
    if (!assignIfDifferent(blocked, value)) return;
    emit stateChanged();
    emit evaluated();
}

void RulesEngine::update(const QList<Rule>& rules) {
    if (assignIfDifferent(ruleList, rules)) {
        ruleIDs.clear();
        for (const Rule& rule : ruleList)
            ruleIDs.insert(rule.id);
        emit stateChanged();
    }
    std::map<QUuid, ThresholdDetector> next;
    for (const Rule& rule : ruleList) {
        const auto threshold = descriptorOf(rule).threshold(rule);
        if (!rule.isEnabled || !threshold) continue;
        const auto old = detectorMap.find(rule.id);
        // A detector with an unchanged threshold is carried over, so editing one rule does not
        // reset the samples or cooldown of another. A new threshold starts afresh, as does a rule
        // that was disabled in between, since its detector was dropped.
        if (old != detectorMap.end() && old->second.threshold == double(*threshold))
            next.emplace(rule.id, old->second);
        else
            next.emplace(rule.id, ThresholdDetector(double(*threshold), activationSamples, cooldownSeconds));
    }
    detectorMap = std::move(next);
    sensors.setNetworkSampling(reads(ruleList, Sensor::networkSamples));
    sensors.setCPUSampling(reads(ruleList, Sensor::cpuSamples));
    sensors.setAppScanning(reads(ruleList, Sensor::runningApps));
    // Runs even if the list is unchanged, after the detectors are in place, because isSatisfied()
    // takes a missing detector as not satisfied.
    evaluate();
}

// Feeds the detectors and nothing more; the sets change at the next evaluate().
void RulesEngine::record(double value, Rule::Kind kind, const QDateTime& at) {
    for (const Rule& rule : ruleList) {
        if (!rule.isEnabled || rule.kind != kind) continue;
        const auto detector = detectorMap.find(rule.id);
        if (detector != detectorMap.end()) detector->second.record(value, at);
    }
}

bool RulesEngine::isSatisfied(const Rule& rule, const QDateTime& at) const {
    switch (descriptorOf(rule).sensor) {
    case Sensor::runningApps:
    case Sensor::frontmostApp:
        return holdingApp(rule, sensors) != nullptr;
    case Sensor::powerSource:
        return sensors.powerState().isOnACPower;
    case Sensor::displays:
        return sensors.hasExternalDisplay();
    case Sensor::networkSamples:
    case Sensor::cpuSamples: {
        const auto detector = detectorMap.find(rule.id);
        return detector != detectorMap.end() && detector->second.isActive;
    }
    case Sensor::clock:
        return rule.schedule.contains(at, zone_);
    }
    return false;
}

void RulesEngine::evaluate() {
    // Read once, so that the rules and the next check are judged at the same instant.
    const QDateTime t = now();
    QSet<QUuid> ids;
    for (const Rule& rule : ruleList)
        if (rule.isEnabled && descriptorOf(rule).isComplete(rule) && isSatisfied(rule, t))
            ids.insert(rule.id);
    // Suppression ends once a rule stops being satisfied: with {A, B} suppressed and only B
    // satisfied, {B} remains, and A can become active the next time its condition holds. If the
    // suppressed rules are all still satisfied, nothing is assigned.
    bool differs = !ids.contains(suppressedIDs) && assignIfDifferent(suppressedIDs, suppressedIDs & ids);
    // The assignment stands left of || so that it runs even when `differs` is already true.
    differs = assignIfDifferent(satisfiedIDs, ids) || differs;
    if (differs) emit stateChanged();
    scheduleNextCheck(t);
    emit evaluated();
}

std::optional<QDateTime> RulesEngine::nextDate(const TimeOfDay& time, const QDateTime& after,
                                               const QTimeZone& zone) {
    const QTime clock(static_cast<int>(time.hour), static_cast<int>(time.minute));
    // The original 64-bit numbers are checked as well, because the casts to int could turn a huge
    // value into a valid hour.
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || !clock.isValid())
        return std::nullopt;
    const QDate today = after.toTimeZone(zone).date();
    // Day 0 is today. For 09:00 asked at 10:00, today's instant has passed and day 1 gives
    // tomorrow's. The comparison is strict, so a check that runs exactly on a boundary schedules
    // the following one.
    for (int day = 0; day <= 8; ++day) {
        const auto candidate = localInstant(today.addDays(day), clock, zone);
        if (candidate && *candidate > after) return candidate;
    }
    return std::nullopt;
}

void RulesEngine::scheduleNextCheck(const QDateTime& after) {
    std::optional<QDateTime> next;
    for (const Rule& rule : ruleList) {
        if (!rule.isEnabled || descriptorOf(rule).section != RuleKindDescriptor::Section::schedule ||
            rule.schedule.weekdays.isEmpty())
            continue;
        const auto& window = rule.schedule;
        // Equal start and end leave no boundary within the day, so the check comes at midnight,
        // when the weekday changes.
        const QList<TimeOfDay> boundaries = window.start == window.end
                                                ? QList<TimeOfDay>{TimeOfDay{0, 0}}
                                                : QList<TimeOfDay>{window.start, window.end};
        for (const TimeOfDay& boundary : boundaries)
            if (const auto date = nextDate(boundary, after, zone_); date && (!next || *date < *next))
                next = date;
    }
    // One deadline, the earliest, is enough: when it fires, evaluate() comes back here and sets
    // the next one.
    if (next)
        scheduler->schedule(*next, [this] { evaluate(); });
    else
        scheduler->cancel();
}

void RulesEngine::suppressActive() {
    // Adds the rules satisfied now to those already suppressed; evaluate() takes each out again
    // when its condition ends.
    if (assignIfDifferent(suppressedIDs, suppressedIDs | satisfiedIDs)) emit stateChanged();
    emit evaluated();
}

QList<Rule> RulesEngine::activeRules() const {
    QList<Rule> active;
    if (blocked) return active;
    for (const Rule& rule : ruleList)
        if (satisfiedIDs.contains(rule.id) && !suppressedIDs.contains(rule.id)) active << rule;
    return active;
}

QList<RuleActivation> RulesEngine::activations() const {
    QList<RuleActivation> result;
    for (const Rule& rule : activeRules())
        result << RuleActivation{rule.id, reason(rule), rule.mode};
    return result;
}

QString RulesEngine::reason(const Rule& rule) const {
    const auto& descriptor = descriptorOf(rule);
    const QString text = QString::fromLatin1(descriptor.reason);
    if (descriptor.section != RuleKindDescriptor::Section::apps) return text;
    const AppRef* app = holdingApp(rule, sensors);
    // The sets date from the last evaluate() while the sensors are read now, so the app may have
    // gone in the meantime.
    return text.arg(app ? app->name : someApp);
}

RuleStatus RulesEngine::status(const Rule& rule) const {
    if (!rule.isEnabled) return RuleStatus::disabled;
    // A view may still ask about a rule that has left the list.
    if (!ruleIDs.contains(rule.id)) return RuleStatus::disabled;
    // It can never hold here, so it is not waiting for anything.
    if (!descriptorOf(rule).canHoldWith(sensors)) return RuleStatus::disabled;
    // Comes before the blocked test, so a rule whose condition does not hold shows as waiting even
    // while the engine is blocked. Blocked in turn hides paused.
    if (!satisfiedIDs.contains(rule.id)) return RuleStatus::waiting;
    if (blocked) return RuleStatus::blocked;
    if (suppressedIDs.contains(rule.id)) return RuleStatus::paused;
    return RuleStatus::active;
}
