// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <functional>

// Unit start and stop notices of the systemd user manager (Subscribe, then UnitNew / UnitRemoved).
class SystemdUserUnits : public QObject {
    Q_OBJECT
  public:
    explicit SystemdUserUnits(QDBusConnection sessionBus, QObject* parent = nullptr);

    // Subscribes; the error says why the manager did not answer (no user manager).
    Result<void> start();

  private slots:
    void unitNew(const QString& unit, const QDBusObjectPath& path);
    void unitRemoved(const QString& unit, const QDBusObjectPath& path);

  signals:
    void unitChanged(const QString& unit, bool added);

  private:
    QDBusConnection bus;
};
