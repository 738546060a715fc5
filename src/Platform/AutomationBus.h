// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>

class AutomationBusAdaptor;
class ApplicationBusAdaptor;

// The application's automation interface on the session bus: org.vellmora.Vellmora.KeepAwake at
// /org/vellmora/Vellmora under the bus name org.vellmora.Vellmora, and beside it
// org.vellmora.Vellmora.Application, through which a second launch asks this one to reopen. Owning
// the name is what makes an instance the only one. Calls from other users are refused; everything
// else is handed to the handler and the signals' receivers, which decide.
// QDBusContext must be a public base: Qt finds it through the meta-object.
class AutomationBus : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    static constexpr const char* objectPath = "/org/vellmora/Vellmora";
    static constexpr const char* interfaceName = "org.vellmora.Vellmora.KeepAwake";
    static constexpr const char* applicationInterfaceName = "org.vellmora.Vellmora.Application";

    // What an accepted Start call answers: the dialog text, or with later set, a delayed answer: later is
    // called with the function that sends the text. Refused arguments are the Error, sent as invalid
    // arguments with its message.
    struct StartReply {
        QString text;
        std::function<void(std::function<void(const QString&)> send)> later;
    };

    explicit AutomationBus(QDBusConnection connection = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
    ~AutomationBus() override;

    // Exports the object, then claims the bus name (never queued, never handed over). The error is inUse
    // when another instance owns the name, unavailable when there is no session bus to publish on.
    Result<void> publish();

    // Start and IsKeepingAwake answer their caller, which a signal cannot: one handler serves both.
    class Requests {
      public:
        virtual ~Requests() = default;
        virtual Result<StartReply> start(double minutes, const QString& mode) = 0;
        virtual bool isKeepingAwake() = 0;
    };
    // Until one is set those calls are answered "Not ready yet"; it must outlive the bus or unset itself.
    void setRequests(Requests* handler) { requests = handler; }

    // Gives the name up while the process quits, so a launch meanwhile takes over rather than asking
    // this one to reopen; calls that still arrive are refused.
    void withdraw();

    // Asks the instance that owns the name to reopen; false when none answers.
    static bool requestReopen(QDBusConnection connection = QDBusConnection::sessionBus());
    // Waits, blocking, until nobody owns the name; false when it is still owned after timeoutMs.
    static bool waitUntilNameIsFree(int timeoutMs,
                                    QDBusConnection connection = QDBusConnection::sessionBus());

  signals:
    // With no receiver, Stop is answered "Not ready yet" as well.
    void stopRequested();
    void reopenRequested();
    // The session bus went away (the session ended or its bus daemon died); after publish() only.
    void busLost();

  private slots:
    void busDisconnected();

  private:
    friend class AutomationBusAdaptor;
    friend class ApplicationBusAdaptor;
    bool hasStopReceiver() const;

    QDBusConnection bus;
    Requests* requests = nullptr;
    bool exported = false;
    bool ownsName = false;
};
