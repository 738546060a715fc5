// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

// How the machine is powered.
struct PowerState {
    bool isOnACPower = true;
    std::optional<int64_t> batteryLevel; // percent; absent when no internal battery reports a capacity
    bool isCharging = false;
    bool operator==(const PowerState&) const = default;
};
