// SPDX-License-Identifier: MIT
#include "Shell/AutomationService.h"

#include "Engine/DeadlineTimer.h"
#include "Engine/SpokenDuration.h"
#include "Platform/BusCaller.h"
#include "Platform/BusError.h"
// Generated from data/ by the build.
#include "ApplicationAdaptor.h"
#include "KeepAwakeAdaptor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <optional>

// Carries out a start in a fixed order: the caller is admitted, mode and minutes are checked, the
// model starts the session and performed is emitted. In-process the dialog text is simply
// returned. For a bus call the reply is delayed until no lock is pending, and then tells whether
// anything is held. The two adaptors are children of the service, which therefore owns them.
AutomationService::AutomationService(ModelSource model, QObject* parent)
    : QObject(parent), model(std::move(model)) {
    new KeepAwakeAdaptor(this);
    new ApplicationAdaptor(this);
}

bool AutomationService::admitted() {
    return BusCaller::admits(*this, QStringLiteral("Only the session's user may keep this computer awake"));
}

QString AutomationService::Start(double minutes, const QString& mode) {
    if (!admitted()) return {};
    // In-process there is no message to answer, so a refusal shows only as the empty string.
    const auto refuse = [this](const QString& why) {
        if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, why);
        return QString();
    };
    const auto sessionMode = PowerSession::modeFromRaw(mode);
    if (!sessionMode)
        return refuse(
            QStringLiteral("Unknown mode \"%1\"; use display or system").arg(busArgumentExcerpt(mode)));
    // NaN has to be caught before the comparisons below: it is neither above longest nor above 0,
    // so it would start a session without an end.
    if (!std::isfinite(minutes))
        return refuse(QStringLiteral("The duration must be a finite number of minutes"));
    // Refused rather than cut short, so the dialog never names a duration that is not held.
    const double longest =
        static_cast<double>(QDateTime::currentDateTimeUtc().secsTo(DeadlineTimer::latestDeadline())) / 60;
    if (minutes > longest)
        return refuse(QStringLiteral("The duration is too long: at most %1 minutes from now")
                          .arg(static_cast<qint64>(longest)));

    // Stays empty for 0 or negative minutes, which means no end. 90 minutes become 5400 seconds;
    // 0.01 minutes are 0.6 seconds and become 1.
    std::optional<double> seconds;
    // Shorter than a second still holds the second the dialog names.
    if (minutes > 0) seconds = std::max(minutes * 60, 1.0);
    model().start(seconds, *sessionMode, PowerSession::Source::intent);
    emit performed();
    const QString dialog = seconds ? tr("Keeping your computer awake for %1.").arg(spokenDuration(*seconds))
                                   : tr("Keeping your computer awake until you stop it.");
    if (!calledFromDBus()) return dialog;
    answerWhenLocksAreKnown(dialog);
    return {};
}

// Answered once the locks are known: held, or refused by every service. The main thread serves other
// calls meanwhile.
void AutomationService::answerWhenLocksAreKnown(const QString& dialog) {
    // Keeps Qt from answering with the slot's own return value, so the reply sent by hand is the
    // only one.
    setDelayedReply(true);
    PowerAssertionManager* power = &model().power();
    // Message and connection are copied because QDBusContext offers them only while the slot runs,
    // and the answer may come later.
    const auto answer = [power, dialog, call = message(), bus = connection()] {
        bus.send(call.createReply(power->holdsNothing() ? noLockDialog() : dialog));
    };
    if (!power->isLockPending()) return answer();
    auto* waiting = new QObject(power);
    connect(power, &PowerAssertionManager::lockStateChanged, waiting, [power, answer, waiting] {
        if (power->isLockPending()) return;
        answer();
        // deleteLater acts only back in the event loop, so the connection is also cut at once;
        // another lockStateChanged before then would send a second reply.
        waiting->deleteLater();
        QObject::disconnect(power, nullptr, waiting, nullptr);
    });
}

QString AutomationService::noLockDialog() {
    return tr("Your computer cannot be kept awake: no power service answered. The session stays open and "
              "holds as soon as one does.");
}
