// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

// The host-wide processor time counters of the first line of /proc/stat, in clock ticks.
struct ProcStat {
    uint64_t user = 0;
    uint64_t nice = 0;
    uint64_t system = 0;
    uint64_t idle = 0;
    uint64_t iowait = 0;
    uint64_t irq = 0;
    uint64_t softirq = 0;
    uint64_t steal = 0;

    // The "cpu" line of the text; absent unless it starts the text and holds at least the first four
    // counters. Later counters that are missing (old kernels) read as 0.
    static std::optional<ProcStat> parse(std::string_view text);
    // Reads <procRoot>/stat; absent when it cannot be read or parsed.
    static std::optional<ProcStat> read(const QString& procRoot = QStringLiteral("/proc"));
};
