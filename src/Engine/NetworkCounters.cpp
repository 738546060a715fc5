// SPDX-License-Identifier: MIT
#include "Engine/NetworkCounters.h"

#include "Platform/NetDev.h"

#include <ctime>

namespace NetworkCounters {

// Measures throughput in two steps: sample() records the byte counters with a monotonic time, and
// bytesPerSecond() compares two samples the caller has kept. The monotonic clock keeps changes to
// the wall clock out of the interval.
double uptime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

Sample sample(const QString& procRoot, const QString& sysRoot) {
    Sample s;
    for (const auto& c : NetDev::read(procRoot)) {
        if (NetDev::isVirtual(sysRoot, c.name) || !NetDev::isUp(sysRoot, c.name)) continue;
        s.interfaces[c.name] = InterfaceBytes{c.received, c.sent};
    }
    s.uptime = uptime();
    return s;
}

std::optional<double> bytesPerSecond(const Sample& older, const Sample& newer) {
    const double dt = newer.uptime - older.uptime;
    if (!(dt > 0)) return std::nullopt;
    uint64_t total = 0;
    for (const auto& [name, now] : newer.interfaces) {
        const auto before = older.interfaces.find(name);
        if (before == older.interfaces.end()) continue;
        const InterfaceBytes& then = before->second;
        // One counter going backwards drops the whole interface, which also keeps the unsigned
        // subtractions below from wrapping.
        if (now.received < then.received || now.sent < then.sent) continue;
        total += (now.received - then.received) + (now.sent - then.sent);
    }
    // 3000 bytes received and 1000 sent over 2 s give 2000.
    return static_cast<double>(total) / dt;
}

} // namespace NetworkCounters
