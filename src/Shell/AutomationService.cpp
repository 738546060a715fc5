// SPDX-License-Identifier: MIT
#include "Shell/AutomationService.h"

#include "Engine/DeadlineTimer.h"
#include "Engine/PowerAssertionManager.h"
#include "Shell/Intents.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cmath>

// Registers itself with the bus as the handler of requests, turns each call into an intent
// performed on the model, and hands the result back to the bus. A start is checked first, then
// begins the session, and then builds its reply, which may wait for the power locks.
AutomationService::AutomationService(AutomationBus& bus, KeepAwakeControlling& model)
    : bus(bus), model(model) {
    bus.setRequests(this);
    stopping = QObject::connect(&bus, &AutomationBus::stopRequested, &bus,
                                [this] { StopKeepAwakeIntent{}.perform(this->model); });
}

// The bus may outlive the service: it must not reach a destroyed one.
AutomationService::~AutomationService() {
    // The bus is this connection's context object, so the connection does not end with the service
    // by itself, and its lambda would go on using a dangling this.
    QObject::disconnect(stopping);
    bus.setRequests(nullptr);
}

bool AutomationService::isKeepingAwake() {
    return IsKeepingAwakeIntent{}.perform(model);
}

Result<AutomationBus::StartReply> AutomationService::start(double minutes, const QString& mode) {
    const auto keepAwakeMode = PowerSession::modeFromRaw(mode);
    if (!keepAwakeMode) return Error{QStringLiteral("Unknown mode \"%1\"; use display or system").arg(mode)};
    // NaN and negative infinity would both pass the comparison with the longest duration below, so
    // they are stopped here.
    if (!std::isfinite(minutes))
        return Error{QStringLiteral("The duration must be a finite number of minutes")};
    // Refused rather than cut short, so the dialog never names a duration that is not held.
    const double longest =
        static_cast<double>(QDateTime::currentDateTimeUtc().secsTo(DeadlineTimer::latestDeadline())) / 60;
    // Zero and negative minutes pass, and the intent takes them as until stopped. The message cuts
    // the limit to whole minutes, so it never names more than was allowed: 90.5 reads as 90.
    if (minutes > longest)
        return Error{QStringLiteral("The duration is too long: at most %1 minutes from now")
                         .arg(static_cast<qint64>(longest))};
    StartKeepAwakeIntent intent;
    intent.duration = minutes;
    intent.mode = *keepAwakeMode;
    const QString dialog = intent.perform(model);
    PowerAssertionManager* power = model.assertions();
    if (!power) return AutomationBus::StartReply{dialog, {}};
    // Answered once the locks are known: held, or refused by every service.
    return AutomationBus::StartReply{{}, [power, dialog](std::function<void(const QString&)> send) {
                                         // The locks are judged when the answer goes out, not when
                                         // the start was made, since they may settle in between.
                                         const auto answer = [power, dialog, send] {
                                             send(power->holdsNothing() ? noLockDialog() : dialog);
                                         };
                                         if (!power->isLockPending()) return answer();
                                         // Serves as the connection's context and belongs to the
                                         // manager: if the manager is destroyed first, the wait
                                         // ends with it and nothing is sent.
                                         auto* waiting = new QObject(power);
                                         QObject::connect(power, &PowerAssertionManager::lockStateChanged,
                                                          waiting, [power, answer, waiting] {
                                                              if (power->isLockPending()) return;
                                                              answer();
                                                              waiting->deleteLater();
                                                              // The deletion above waits for the event loop, so
                                                              // the connection is cut now; otherwise another state
                                                              // change before then would answer a second time.
                                                              QObject::disconnect(power, nullptr, waiting,
                                                                                  nullptr);
                                                          });
                                     }};
}

QString AutomationService::noLockDialog() {
    return QCoreApplication::translate(
        "AutomationService", "Your computer cannot be kept awake: no power service answered. The session "
                             "stays open and holds as soon as one does.");
}
