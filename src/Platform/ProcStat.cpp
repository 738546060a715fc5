// SPDX-License-Identifier: MIT
#include "Platform/ProcStat.h"

#include "Platform/ProcFile.h"

#include <array>
#include <charconv>

// Turns the leading "cpu" line of a stat text into eight counters. read() fetches the start of the
// file into a stack buffer and hands it to parse(), which works on views and needs no file, so it
// can be given any text.
std::optional<ProcStat> ProcStat::parse(std::string_view text) {
    if (!text.starts_with("cpu ")) return std::nullopt;
    const auto end = text.find('\n');
    // Skips the four characters of "cpu " and turns the newline's position into a length: in "cpu
    // 10 20\n" it is at 10, leaving the 6 characters " 10 20".
    std::string_view line = text.substr(4, end == std::string_view::npos ? std::string_view::npos : end - 4);
    std::array<uint64_t, 8> values{};
    size_t count = 0;
    // Stops after eight numbers; further columns on the line are ignored.
    while (count < values.size()) {
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.empty()) break;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), values[count]);
        // A number must end at a space or the line's end, so "12x" rejects the whole line, as does
        // a value too big for 64 bits.
        if (ec != std::errc() || (ptr != line.data() + line.size() && *ptr != ' ')) return std::nullopt;
        line.remove_prefix(static_cast<size_t>(ptr - line.data()));
        ++count;
    }
    if (count < 4) return std::nullopt;
    return ProcStat{values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
}

std::optional<ProcStat> ProcStat::read(const QString& procRoot) {
    // The first line is all we need; it is far shorter than this buffer.
    char buffer[1024];
    const auto text = ProcFile::read(procRoot + QStringLiteral("/stat"), buffer, sizeof buffer);
    if (!text) return std::nullopt;
    return parse(*text);
}
