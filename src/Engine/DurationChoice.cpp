// SPDX-License-Identifier: MIT
#include "Engine/DurationChoice.h"

#include <algorithm>

namespace {
qint64 offsetAt(const QTimeZone& zone, qint64 utcSeconds) {
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()));
}

// The instant at which the clock of `zone` first shows `wall` (seconds since the epoch read as if UTC),
// or the end of the gap that skips it.
qint64 resolve(const QTimeZone& zone, qint64 wall) {
    // Around any one wall time a zone has at most two offsets: the one before and the one after.
    const qint64 before = offsetAt(zone, wall - 86400);
    const qint64 after = offsetAt(zone, wall + 86400);
    std::optional<qint64> first;
    for (qint64 offset : {before, after}) {
        const qint64 instant = wall - offset;
        if (offsetAt(zone, instant) == offset) first = std::min(first.value_or(instant), instant);
    }
    if (first) return *first;
    // Skipped: the clock jumps over `wall` at the transition, which lies between these two instants.
    qint64 low = wall - after;   // still on the old offset
    qint64 high = wall - before; // already on the new one
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        (offsetAt(zone, middle) == before ? low : high) = middle;
    }
    return high;
}
} // namespace

std::optional<QDateTime> DurationChoice::nextDate(const QDateTime& after, int hour, int minute,
                                                  const QTimeZone& zone) {
    const QTime time(hour, minute, 0);
    if (!time.isValid() || !after.isValid() || !zone.isValid()) return std::nullopt;
    const QDate today = after.toTimeZone(zone).date();
    // Begin a day early: a repeated hour can put yesterday's wall-clock times after today's midnight.
    for (int day = -1; day <= 3; ++day) {
        const QDateTime wall(today.addDays(day), time, QTimeZone::utc());
        const QDateTime candidate =
            QDateTime::fromSecsSinceEpoch(resolve(zone, wall.toSecsSinceEpoch()), QTimeZone::utc());
        if (candidate > after) return candidate;
    }
    return std::nullopt;
}

std::optional<QDateTime> DurationChoice::endDate(const QDateTime& from, const QTimeZone& zone) const {
    if (const auto* p = std::get_if<Preset>(&value)) {
        const auto seconds = lengthInSeconds(p->preset);
        if (!seconds) return std::nullopt;
        return from.addSecs(*seconds);
    }
    if (const auto* c = std::get_if<Custom>(&value))
        return from.addSecs(qint64(std::max(c->minutes, 1)) * 60);
    const auto& u = std::get<Until>(value);
    return nextDate(from, u.hour, u.minute, zone);
}

size_t qHash(const DurationChoice& choice, size_t seed) {
    const size_t index = choice.value.index();
    if (const auto* p = std::get_if<DurationChoice::Preset>(&choice.value))
        return qHashMulti(seed, index, int(p->preset));
    if (const auto* c = std::get_if<DurationChoice::Custom>(&choice.value))
        return qHashMulti(seed, index, c->minutes);
    const auto& u = std::get<DurationChoice::Until>(choice.value);
    return qHashMulti(seed, index, u.hour, u.minute);
}
