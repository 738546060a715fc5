// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The entries of /sys/class/power_supply, as the kernel reports them; missing files stay absent.
struct PowerSupplySysfs {
    struct Supply {
        QString name;
        QString type;   // "Battery", "Mains", "USB", "UPS" …
        QString scope;  // "Device" for peripherals (mice, headsets)
        QString status; // "Charging", "Discharging", "Full", "Not charging", "Unknown"
        std::optional<bool> online;
        std::optional<int64_t> capacity; // percent
        std::optional<int64_t> energyNow, energyFull, chargeNow, chargeFull;
    };

    static std::vector<Supply> read(const QString& sysRoot = QStringLiteral("/sys"));
};
