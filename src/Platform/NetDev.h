// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

// Per-interface byte counters from /proc/net/dev (64-bit) and the interface facts from /sys/class/net.
struct NetDev {
    struct Counters {
        QString name;
        uint64_t received = 0;
        uint64_t sent = 0;
    };

    // Every interface line of the text; lines that do not parse are skipped.
    static std::vector<Counters> parse(std::string_view text);
    // Reads <procRoot>/net/dev.
    static std::vector<Counters> read(const QString& procRoot = QStringLiteral("/proc"));
    // IFF_UP in <sysRoot>/class/net/<name>/flags; false when unreadable.
    static bool isUp(const QString& sysRoot, const QString& name);
    // The device lies under <sysRoot>/devices/virtual (loopback, bridges, veth, tunnels); unknown devices
    // count as virtual.
    static bool isVirtual(const QString& sysRoot, const QString& name);
};
