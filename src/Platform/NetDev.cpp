// SPDX-License-Identifier: MIT
#include "Platform/NetDev.h"

#include "Platform/ProcFile.h"

#include <charconv>

namespace {

// Turns the kernel's per-interface table into received and sent byte counts, and answers two
// questions about an interface from sysfs. read() loads the table into a stack buffer and hands it
// to parse(), which walks it line by line through parseLine and nextNumber. isUp and isVirtual
// stand apart from that path; they use the interface name as a path component, so both refuse one
// with a slash.
bool nextNumber(std::string_view& rest, uint64_t& value) {
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty()) return false;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // A number must end at a space or at the end of the line, so "12x" fails instead of reading as
    // 12; a value beyond 64 bits fails too.
    if (ec != std::errc() || (ptr != rest.data() + rest.size() && *ptr != ' ')) return false;
    rest.remove_prefix(static_cast<size_t>(ptr - rest.data()));
    return true;
}

// "  eth0: 1234 5 0 0 0 0 0 0 5678 6 0 0 0 0 0 0": bytes received is the first column, bytes sent the ninth.
bool parseLine(std::string_view line, NetDev::Counters& out) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    if (name.empty() || name.find(' ') != std::string_view::npos) return false;
    std::string_view rest = line.substr(colon + 1);
    // Columns after the ninth are neither read nor checked.
    uint64_t columns[9];
    for (auto& c : columns)
        if (!nextNumber(rest, c)) return false;
    out.name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    out.received = columns[0];
    out.sent = columns[8];
    return true;
}

} // namespace

std::vector<NetDev::Counters> NetDev::parse(std::string_view text) {
    std::vector<Counters> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Without a final newline end is npos: substr takes the whole rest, and the break below
        // keeps end + 1 from wrapping to 0 and repeating the line forever.
        const std::string_view line = text.substr(0, end);
        Counters c;
        if (parseLine(line, c)) result.push_back(std::move(c));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

std::vector<NetDev::Counters> NetDev::read(const QString& procRoot) {
    char buffer[16384];
    const auto text = ProcFile::read(procRoot + QStringLiteral("/net/dev"), buffer, sizeof buffer);
    if (!text) return {};
    return parse(*text);
}

bool NetDev::isUp(const QString& sysRoot, const QString& name) {
    if (name.contains(QLatin1Char('/'))) return false;
    const auto flags =
        ProcFile::readLine(sysRoot + QStringLiteral("/class/net/") + name + QStringLiteral("/flags"));
    if (!flags) return false;
    bool ok = false;
    // The text is hexadecimal: "0x1003" has its lowest bit set, so the interface is up.
    const uint value = flags->toUInt(&ok, 16);
    return ok && (value & 0x1u);
}

bool NetDev::isVirtual(const QString& sysRoot, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return true;
    // /sys/class/net/<name> links to the device, "../../devices/virtual/net/<name>" for virtual ones. One
    // readlink is all a sample needs.
    const auto target = ProcFile::readLink(sysRoot + QStringLiteral("/class/net/") + name);
    if (!target) return true;
    return target->contains(QLatin1String("/devices/virtual/")) ||
           target->startsWith(QLatin1String("devices/virtual/"));
}
