// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AppModel.h"
#include "Engine/PowerAssertionManager.h"

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>

// The automation actions on the session bus: org.vellmora.Vellmora.KeepAwake and
// org.vellmora.Vellmora.Application, whose adaptors are generated from their descriptions in data/
// and call these slots. A method of either interface is its description there, a slot here and its
// test. Calls from other users are refused. Run in-process (not from the bus), a slot simply acts.
// QDBusContext must be a public base: Qt finds it through the meta-object.
class AutomationService : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    // The model is asked for on each call, so whichever comes first, the launch or a call, builds it.
    using ModelSource = std::function<AppModel&()>;
    explicit AutomationService(ModelSource model, QObject* parent = nullptr);

    // The answer to a Start while sessions are open and no power service holds a lock.
    static QString noLockDialog();

  public slots:
    // Replaces any manual session; minutes of 0 or less: until stopped. Answers with the dialog once
    // the power services have answered, or refuses the arguments with InvalidArgs and starts nothing.
    QString Start(double minutes, const QString& mode);
    // Pauses the rules that hold now and ends every session.
    void Stop() {
        if (!admitted()) return;
        model().stop();
        emit performed();
    }
    // True while any session, manual or rule, is open.
    // True while a lock holds for an open session, manual or rule.
    bool IsKeepingAwake() { return admitted() && model().power().isHolding(); }
    void Reopen() {
        if (!admitted()) return;
        // Quitting: the caller is to wait until this process has gone and start anew.
        if (quitting) {
            if (calledFromDBus()) sendErrorReply(QDBusError::Failed, QStringLiteral("Quitting"));
            return;
        }
        emit reopenRequested();
    }

    // From now on Reopen is refused: the process quits.
    void refuseReopen() { quitting = true; }

  signals:
    // After a Start or a Stop that acted, so the shell can confirm it where nothing else shows the state.
    void performed();
    void reopenRequested();

  private:
    bool admitted();
    // Sends the dialog once no lock is pending any more.
    void answerWhenLocksAreKnown(const QString& dialog);

    ModelSource model;
    bool quitting = false;
};
