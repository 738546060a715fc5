// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerState.h"
#include "Engine/SensorEvent.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

// What the engine knows of the machine: current values kept fresh by notices, and two samplers.
class Sensors : public QObject {
    Q_OBJECT
  public:
    ~Sensors() override = default;

    virtual const QSet<QString>& runningApps() const = 0;
    virtual const std::optional<QString>& frontmostApp() const = 0;
    virtual bool hasExternalDisplay() const = 0;
    virtual bool isLowPowerModeEnabled() const = 0;
    virtual PowerState powerState() const = 0;
    // Whether this desktop tells which app is in front; without it frontmostApp() stays absent.
    virtual bool tellsFrontmostApp() const { return true; }

    virtual void start() = 0;
    virtual void setNetworkSampling(bool on) = 0;
    virtual void setCPUSampling(bool on) = 0;
    // Whether an enabled rule reads the running apps; where launch and exit notices do not cover every
    // process, the sensors then look for them themselves.
    virtual void setAppScanning(bool on) { (void)on; }

  signals:
    // A notice or a sample.
    void sensorEvent(const SensorEvent& event);
};
