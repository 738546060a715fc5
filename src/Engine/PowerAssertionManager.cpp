// SPDX-License-Identifier: MIT
#include "Engine/PowerAssertionManager.h"

#include "Base/Assign.h"
#include "Base/Log.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

// Keeps at most one assertion in step with the manual session and the rule sessions. The public
// operations change the sessions first and then call reconcile(), which drops an expired manual
// session, takes, renames or releases the assertion, refreshes the lock state and sets the
// deadline. When the deadline fires it calls reconcile() again, so expiry takes the same path as a
// user's request. The provider and the deadline are held by reference and must outlive the
// manager.
PowerAssertionManager::PowerAssertionManager(PowerAssertionProviding& provider, DeadlineScheduling& deadline,
                                             Clock now)
    : provider(provider), deadline(deadline), now(std::move(now)) {
    connect(&provider, &PowerAssertionProviding::holdingChanged, this,
            &PowerAssertionManager::refreshLockState);
}

void PowerAssertionManager::refreshLockState() {
    // With no session there is nothing to miss, so idle counts as held. An active manager whose
    // provider is not holding is pending until the provider has settled, then missing.
    LockState state = LockState::held;
    if (isActive() && !provider.isHolding())
        state = provider.isSettled() ? LockState::missing : LockState::pending;
    if (!assignIfDifferent(lockState, state)) return;
    emit lockStateChanged();
    emit stateChanged();
}

PowerAssertionManager::~PowerAssertionManager() = default;

void PowerAssertionManager::setManualSession(std::optional<PowerSession> session) {
    if (assignIfDifferent(manual, std::move(session))) emit stateChanged();
}

void PowerAssertionManager::setRuleSessions(RuleSessions sessions) {
    if (assignIfDifferent(rules, std::move(sessions))) emit stateChanged();
}

bool PowerAssertionManager::isActive() const {
    return manual.has_value() || !rules.empty();
}

// -1 puts a session without a listed rule ahead of position 0 when neither outranks the other.
int PowerAssertionManager::rulePosition(const PowerSession& session) const {
    if (!session.ruleID) return -1;
    const auto it = ruleOrder.find(*session.ruleID);
    return it == ruleOrder.end() ? -1 : it->second;
}

std::vector<PowerSession> PowerAssertionManager::sessions() const {
    std::vector<PowerSession> list;
    list.reserve(rules.size() + 1);
    for (const auto& [id, session] : rules)
        list.push_back(session);
    if (manual) list.push_back(*manual);
    // Rank decides first, then the rule's place in the list; remaining ties keep the order of
    // insertion. The front session's reason becomes part of the assertion's name.
    std::stable_sort(list.begin(), list.end(), [this](const PowerSession& a, const PowerSession& b) {
        if (a.outranks(b)) return true;
        if (b.outranks(a)) return false;
        return rulePosition(a) < rulePosition(b);
    });
    return list;
}

std::optional<PowerSession::Mode> PowerAssertionManager::effectiveMode() const {
    if (!isActive()) return std::nullopt;
    const auto wantsDisplay = [](const PowerSession& s) { return s.mode == PowerSession::Mode::display; };
    // One session that wants the display is enough, whatever its rank.
    if ((manual && wantsDisplay(*manual)) || std::any_of(rules.begin(), rules.end(), [&](const auto& entry) {
            return wantsDisplay(entry.second);
        }))
        return PowerSession::Mode::display;
    return PowerSession::Mode::system;
}

void PowerAssertionManager::holdAssertion(PowerSession::Mode mode, const QString& name) {
    // An assertion of the right mode is kept and at most renamed; only a change of mode needs a
    // new one.
    if (held && held->mode() == mode) {
        if (held->name() != name) {
            provider.setName(name, held->id());
            held->setName(name); // recorded even when the rename failed, so it is not retried
        }
        return;
    }
    // The new assertion is taken before the old one goes, so the machine is never left unheld.
    auto replacement = PowerAssertion::make(mode, name, provider);
    if (!replacement) {
        qCWarning(Log::power, "Could not take the %s assertion: %s", qPrintable(PowerSession::rawValue(mode)),
                  qPrintable(replacement.error().message));
        // An assertion already held stays in place, in its old mode.
        return;
    }
    // The assignment destroys the previous PowerAssertion, which releases it.
    held = std::move(replacement).value();
}

void PowerAssertionManager::reconcile() {
    // An end equal to now counts as over, so a timer firing exactly on time ends the session. This
    // must come before sessions() is read, or the expired session would still hold the assertion.
    if (manual && manual->end && *manual->end <= now()) {
        setManualSession(std::nullopt);
        qCInfo(Log::power, "Manual session ended");
    }

    const auto list = sessions();
    if (!list.empty()) {
        // A non-empty list means isActive() is true, so effectiveMode() has a value here.
        holdAssertion(*effectiveMode(), QStringLiteral("Vellmora: ") + list.front().reason);
    } else if (held) {
        held.reset();
        qCInfo(Log::power, "Assertion released");
    }

    // Starting or ending a session can change the state without a signal from the provider, so it
    // is worked out again here.
    refreshLockState();

    if (manual && manual->end) {
        // The timer may outlive the manager.
        deadline.schedule(*manual->end, [self = QPointer(this)] {
            if (self) self->reconcile();
        });
    } else {
        deadline.cancel();
    }

    emit reconciled();
}

void PowerAssertionManager::setRuleActivations(const std::vector<RuleActivation>& activations) {
    const QDateTime t = now();
    ruleOrder.clear();
    // A rule listed twice keeps its first position, since emplace() does not overwrite, but takes
    // its reason and mode from the last entry below.
    for (int i = 0; i < static_cast<int>(activations.size()); ++i)
        ruleOrder.emplace(activations[i].ruleID, i);

    // Built afresh, so a rule missing from the activations loses its session.
    RuleSessions next;
    for (const auto& activation : activations) {
        PowerSession session;
        if (const auto it = rules.find(activation.ruleID); it != rules.end()) {
            // A rule that was already active keeps its id and start time; only the reason and mode
            // are updated.
            session = it->second;
        } else {
            session.id = QUuid::createUuid();
            session.start = t;
            session.source = PowerSession::Source::rule;
            session.ruleID = activation.ruleID;
        }
        session.reason = activation.reason;
        session.mode = activation.mode;
        next.insert_or_assign(activation.ruleID, std::move(session));
    }
    // An unchanged set stops here, without a signal or a new reconcile().
    if (next == rules) return;
    setRuleSessions(std::move(next));
    reconcile();
}

void PowerAssertionManager::startManualSession(const QDateTime& start, std::optional<QDateTime> end,
                                               PowerSession::Mode mode, PowerSession::Source source) {
    PowerSession session;
    session.id = QUuid::createUuid();
    session.mode = mode;
    session.reason = QStringLiteral("Manual");
    session.start = start;
    session.end = std::move(end);
    session.source = source;
    setManualSession(std::move(session));
    qCInfo(Log::power, "Manual session started (%s)", qPrintable(PowerSession::rawValue(source)));
    reconcile();
}

// Both kinds are cleared before the single reconcile(), so it finds an empty list and releases the
// assertion.
void PowerAssertionManager::endAllSessions() {
    setManualSession(std::nullopt);
    setRuleSessions({});
    reconcile();
}

void PowerAssertionManager::extend(double seconds, PowerSession::Mode mode) {
    const QDateTime t = now();
    const auto later = [&](const QDateTime& from) {
        return from.addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
    };
    // Without a manual session this starts one from now; mode is used only in this case.
    if (!manual) return startManualSession(t, later(t), mode, PowerSession::Source::manual);
    PowerSession session = *manual;
    // Adds to whichever is later, now or the current end: with 10 minutes left, 1800 seconds gives
    // 40 minutes from now. A session without an end stays that way.
    if (session.end) session.end = later(std::max(t, *session.end));
    setManualSession(std::move(session));
    reconcile();
}

void PowerAssertionManager::setEnd(std::optional<QDateTime> end) {
    if (!manual) return;
    // A copy is changed so that setManualSession() can compare it with the current session and
    // signal only a real difference.
    PowerSession session = *manual;
    session.end = std::move(end);
    setManualSession(std::move(session));
    reconcile();
}

void PowerAssertionManager::setMode(PowerSession::Mode mode) {
    if (!manual || manual->mode == mode) return;
    PowerSession session = *manual;
    session.mode = mode;
    setManualSession(std::move(session));
    reconcile();
}
