// SPDX-License-Identifier: MIT
#include "Engine/CPULoad.h"

#include "Platform/ProcStat.h"

namespace CPULoad {

namespace {
// Turns two readings of cumulative counters into a busy share: ticks() folds the counters it reads
// into four buckets, and busyFraction() compares an older reading, kept by the caller, with a
// newer one.
uint64_t delta(uint64_t older, uint64_t newer) {
    return newer >= older ? newer - older : 0;
}
} // namespace

std::optional<Ticks> ticks(const QString& procRoot) {
    const auto stat = ProcStat::read(procRoot);
    if (!stat) return std::nullopt;
    return Ticks{stat->user, stat->system + stat->irq + stat->softirq + stat->steal,
                 stat->idle + stat->iowait, stat->nice};
}

std::optional<double> busyFraction(const Ticks& older, const Ticks& newer) {
    const uint64_t busy =
        delta(older.user, newer.user) + delta(older.system, newer.system) + delta(older.nice, newer.nice);
    // 20 busy and 60 idle ticks give a total of 80 and a result of 0.25.
    const uint64_t total = busy + delta(older.idle, newer.idle);
    if (total == 0) return std::nullopt;
    return static_cast<double>(busy) / static_cast<double>(total);
}

} // namespace CPULoad
