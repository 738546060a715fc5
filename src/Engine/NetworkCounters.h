// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

// Network throughput from the byte counters of the physical interfaces that are up.
namespace NetworkCounters {

struct InterfaceBytes {
    uint64_t received = 0;
    uint64_t sent = 0;
    bool operator==(const InterfaceBytes&) const = default;
};

struct Sample {
    double uptime = 0; // seconds on the monotonic clock when the sample was taken
    std::map<QString, InterfaceBytes> interfaces;
    bool operator==(const Sample&) const = default;
};

// The counters of every interface that is up and not virtual; the uptime is read after the walk.
Sample sample(const QString& procRoot = QStringLiteral("/proc"),
              const QString& sysRoot = QStringLiteral("/sys"));

// Bytes per second, received plus sent, between two samples; absent when no time passed. Only interfaces
// in both samples count; an interface whose counter went backwards (re-created) adds nothing, and the
// newer sample is its new baseline.
std::optional<double> bytesPerSecond(const Sample& older, const Sample& newer);

// Seconds on CLOCK_MONOTONIC.
double uptime();

} // namespace NetworkCounters
