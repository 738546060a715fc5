// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <functional>

// Unit start and stop notices of the systemd user manager (Subscribe, then UnitNew / UnitRemoved). The
// subscription is answered later, so a manager that hangs never holds up the caller's thread.
class SystemdUserUnits : public QObject {
    Q_OBJECT
  public:
    explicit SystemdUserUnits(QDBusConnection sessionBus, QObject* parent = nullptr);

    // Subscribes; subscribed() or refused() follows once the manager answers or fails to. The error here
    // means there is no session bus to ask.
    Result<void> start();

  private slots:
    void unitNew(const QString& unit, const QDBusObjectPath& path);
    void unitRemoved(const QString& unit, const QDBusObjectPath& path);

  signals:
    void unitChanged(const QString& unit, bool added);
    void subscribed();
    // Why the manager did not take the subscription (no user manager, or it did not answer).
    void refused(const QString& why);

  private:
    QDBusConnection bus;
};
