// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DeadlineScheduling.h"
#include "Engine/PowerAssertion.h"
#include "Engine/PowerSession.h"
#include "Engine/RuleActivation.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Keeps exactly one power assertion in step with the open sessions.
class PowerAssertionManager : public QObject {
    Q_OBJECT
    // Sessions are open, the system has answered every lock request, and no lock is held.
    Q_PROPERTY(bool holdsNothing READ holdsNothing NOTIFY lockStateChanged)
    // Sessions are open, no lock is held yet, and a request still waits for its answer.
    Q_PROPERTY(bool isLockPending READ isLockPending NOTIFY lockStateChanged)
  public:
    using Clock = std::function<QDateTime()>;
    using RuleSessions = std::map<QUuid, PowerSession>;

    PowerAssertionManager(PowerAssertionProviding& provider, DeadlineScheduling& deadline, Clock now);
    ~PowerAssertionManager() override;

    // Observed state. Writers call reconcile() afterwards.
    const std::optional<PowerSession>& manualSession() const { return manual; }
    void setManualSession(std::optional<PowerSession> session);
    const RuleSessions& ruleSessions() const { return rules; }
    void setRuleSessions(RuleSessions sessions);

    bool isActive() const;
    // Every open session in lead order; the first one leads.
    std::vector<PowerSession> sessions() const;
    std::optional<PowerSession::Mode> effectiveMode() const;
    const PowerAssertion* assertion() const { return held.get(); }
    bool holdsNothing() const { return lockState == LockState::missing; }
    // The computer is kept awake: sessions are open and the lock is in place (not refused, not pending).
    bool isHolding() const { return isActive() && lockState == LockState::held; }
    bool isLockPending() const { return lockState == LockState::pending; }

    void reconcile();
    // A new manual session in place of any other, announced in the log, then reconcile().
    void startManualSession(const QDateTime& start, std::optional<QDateTime> end, PowerSession::Mode mode,
                            PowerSession::Source source);
    // No session any more, manual or rule, then reconcile(): the lock is released.
    void endAllSessions();
    void setRuleActivations(const std::vector<RuleActivation>& activations);
    void extend(double seconds, PowerSession::Mode mode);
    void setEnd(std::optional<QDateTime> end);
    void setMode(PowerSession::Mode mode);

  signals:
    // Work was done: after every reconcile(), even when nothing differs. The application model acts on it.
    void reconciled();
    // The sessions or the lock state differ from before.
    void stateChanged();
    // Of those, holdsNothing or isLockPending differs.
    void lockStateChanged();

  private:
    enum class LockState { held, pending, missing };
    void refreshLockState();

    int rulePosition(const PowerSession& session) const;
    void holdAssertion(PowerSession::Mode mode, const QString& name);

    PowerAssertionProviding& provider;
    DeadlineScheduling& deadline;
    Clock now;
    std::optional<PowerSession> manual;
    RuleSessions rules;
    std::unique_ptr<PowerAssertion> held;
    std::map<QUuid, int> ruleOrder;
    LockState lockState = LockState::held;
};
