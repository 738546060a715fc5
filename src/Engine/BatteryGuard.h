// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerState.h"

#include <QtGlobal>

// Whether the battery guard holds: on battery below the threshold.
struct BatteryGuard {
    bool isTripped = false;

    bool operator==(const BatteryGuard&) const = default;

    // Updates isTripped and returns whether this check is a new trip. At the threshold itself the guard
    // does not trip; without a battery level it never does.
    bool evaluate(bool enabled, qint64 threshold, const PowerState& power) {
        const bool tripped =
            enabled && !power.isOnACPower && power.batteryLevel && *power.batteryLevel < threshold;
        const bool newTrip = tripped && !isTripped;
        isTripped = tripped;
        return newTrip;
    }
};
