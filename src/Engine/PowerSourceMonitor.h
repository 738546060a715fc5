// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerState.h"
#include "Platform/PowerSupplySysfs.h"
#include "Platform/UPowerClient.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>
#include <vector>

class UdevMonitor;

// The power source: UPower when it answers, else the kernel's power_supply entries.
class PowerSourceMonitor final : public QObject {
    Q_OBJECT
  public:
    explicit PowerSourceMonitor(QDBusConnection systemBus = QDBusConnection::systemBus(),
                                QString sysRoot = QStringLiteral("/sys"), bool watchDevices = true);
    ~PowerSourceMonitor() override;

    const PowerState& state() const { return current; }

    // Takes the first reading (without changed()) from the kernel's entries and starts watching; UPower's
    // answer follows with changed() when it says otherwise. Once it watches, later calls do nothing.
    void start();
    bool isStarted() const { return started; }
    // Re-reads (UPower's last answer, else the kernel's entries); emits changed() only when the state
    // differs.
    void refresh();
    PowerState readState();

    static PowerState stateFromUPower(const UPowerClient::Reading& reading);
    static PowerState stateFromSysfs(const std::vector<PowerSupplySysfs::Supply>& supplies);

  signals:
    void changed();

  private:
    UPowerClient upower;
    QString sys;
    bool watchDevices;
    std::unique_ptr<UdevMonitor> devices;
    PowerState current;
    bool started = false;
    bool fromSysfs = false;
};
