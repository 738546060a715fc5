// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Host-wide processor load from cumulative tick counters.
namespace CPULoad {

// Cumulative ticks of the whole host. Interrupt and stolen time count as system time, I/O wait as idle.
struct Ticks {
    uint64_t user = 0;
    uint64_t system = 0;
    uint64_t idle = 0;
    uint64_t nice = 0;
    bool operator==(const Ticks&) const = default;
};

// The counters now; absent when they cannot be read.
std::optional<Ticks> ticks(const QString& procRoot = QStringLiteral("/proc"));

// Fraction of the time between the two readings that was not idle; absent when no time passed.
// A counter that went backwards (the kernel says I/O wait may) adds nothing.
std::optional<double> busyFraction(const Ticks& older, const Ticks& newer);

} // namespace CPULoad
