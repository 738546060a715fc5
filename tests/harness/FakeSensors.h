// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Sensors.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace test {

// The machine as the test sets it; events go out only when the test sends them.
class FakeSensors : public Sensors {
  public:
    // The reference points at the field itself, so a caller that holds on to it sees later changes
    // a test makes to apps, even though no event was sent.
    const QSet<QString>& runningApps() const override { return apps; }
    const std::optional<QString>& frontmostApp() const override { return frontmost; }
    bool hasExternalDisplay() const override { return display; }
    bool isLowPowerModeEnabled() const override { return lowPower; }
    PowerState powerState() const override { return power; }
    bool tellsFrontmostApp() const override { return tellsFrontmost; }
    void start() override { ++starts; }
    // A repeated request with the same value is recorded again, so a test can tell one request
    // from two; samplingCalls is shared with setCPUSampling().
    void setNetworkSampling(bool on) override {
        networkSampling = on;
        networkCalls.push_back(on);
        ++samplingCalls;
    }
    void setCPUSampling(bool on) override {
        cpuSampling = on;
        cpuCalls.push_back(on);
        ++samplingCalls;
    }

    void send(const SensorEvent& event) { emit sensorEvent(event); }
    // The state is stored before the event goes out, so a handler that asks powerState() already
    // gets the new values. The third field is false on every call.
    void setPower(bool onAC, std::optional<int64_t> level) {
        power = PowerState{onAC, level, false};
        send(SensorEvent::powerChanged());
    }

    QSet<QString> apps;
    std::optional<QString> frontmost;
    bool display = false;
    bool lowPower = false;
    bool tellsFrontmost = true;
    PowerState power; // on AC, no battery
    int starts = 0;
    bool networkSampling = false;
    bool cpuSampling = false;
    std::vector<bool> networkCalls, cpuCalls;
    int samplingCalls = 0;
};

} // namespace test
