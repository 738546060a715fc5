// SPDX-License-Identifier: MIT
#include "Platform/ProcessStartTime.h"

#include <QByteArrayList>
#include <QFile>
#include <ctime>
#include <limits>
#include <unistd.h>

namespace ProcessStartTime {

namespace {
// The start time is field 22 of the stat line; counting starts after the command name, whose closing
// parenthesis is the last one on the line (the name itself may hold spaces and parentheses).
constexpr int startTimeIndexAfterName = 22 - 3;

std::optional<qint64> startTicks(const QByteArray& line) {
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QByteArrayList fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() <= startTimeIndexAfterName) return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields.at(startTimeIndexAfterName).toLongLong(&ok);
    // Past this the count in milliseconds would overflow.
    if (!ok || ticks < 0 || ticks > std::numeric_limits<qint64>::max() / 1000) return std::nullopt;
    return ticks;
}
} // namespace

std::optional<qint64> millisecondsSinceStart(const QString& statPath) {
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto ticks = startTicks(file.readAll());
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ticks || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    const qint64 startMs = *ticks * 1000 / ticksPerSecond;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    // A start after now is no start time of this boot.
    if (startMs > nowMs) return std::nullopt;
    return nowMs - startMs;
}

} // namespace ProcessStartTime
