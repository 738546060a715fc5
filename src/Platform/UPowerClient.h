// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

// UPower on the system bus: the daemon's OnBattery and its composite display device.
class UPowerClient : public QObject {
    Q_OBJECT
  public:
    struct Reading {
        bool onBattery = false;
        bool isPresent = false;
        uint type = 0;
        double percentage = 0;
        uint state = 0; // 1 charging, 2 discharging, 4 fully charged, 5 pending charge …
        double energy = 0;
        double energyFull = 0;
    };

    explicit UPowerClient(QDBusConnection systemBus, QObject* parent = nullptr);

    // Absent when UPower does not answer.
    std::optional<Reading> read() const;
    // Emits changed() on every PropertiesChanged of the daemon or the display device, and when the
    // daemon appears or goes. Unavailable without a system bus.
    Result<void> watch();

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

  signals:
    void changed();

  private:
    QDBusConnection bus;
    QDBusServiceWatcher* watcher = nullptr;
};
