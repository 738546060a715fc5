// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

// The application's place on the session bus: an object at /org/vellmora/Vellmora, with the adaptors
// its owner gave it, under the bus name org.vellmora.Vellmora. Owning the name is what makes an
// instance the only one; a second launch asks the owner to reopen instead.
class AutomationBus : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* objectPath = "/org/vellmora/Vellmora";
    static constexpr const char* applicationInterfaceName = "org.vellmora.Vellmora.Application";

    explicit AutomationBus(QDBusConnection connection = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
    ~AutomationBus() override;

    // Exports the service's adaptors, then claims the bus name (never queued, never handed over). The
    // error is inUse when another instance owns the name, unavailable when there is no session bus to
    // publish on. The service must outlive the bus.
    Result<void> publish(QObject* service);

    // Gives the name up while the process quits, so a launch meanwhile takes over rather than asking
    // this one to reopen.
    void withdraw();

    // Asks the instance that owns the name to reopen, without waiting: done runs in the context's thread
    // with false when none answered within 5 s.
    static void requestReopen(QObject* context, std::function<void(bool answered)> done,
                              QDBusConnection connection = QDBusConnection::sessionBus());
    // Waits, blocking, until nobody owns the name; false when it is still owned after timeoutMs.
    static bool waitUntilNameIsFree(int timeoutMs,
                                    QDBusConnection connection = QDBusConnection::sessionBus());

  signals:
    // The session bus went away (the session ended or its bus daemon died); after publish() only.
    void busLost();

  private slots:
    void busDisconnected();

  private:
    QDBusConnection bus;
    bool exported = false;
    bool ownsName = false;
};
