// SPDX-License-Identifier: MIT
#include "Engine/DeadlineTimer.h"

#include "Platform/WallClockTimer.h"

#include <QTimeZone>
#include <cmath>
#include <limits>

// Runs a handler at a wall-clock date by converting the date to a timespec and arming a single
// WallClockTimer. Each schedule disarms the pending deadline first, even if the new date then
// proves impossible to express.
DeadlineTimer::DeadlineTimer(std::chrono::milliseconds leeway)
    : slack(leeway), source(std::make_unique<WallClockTimer>()) {}

DeadlineTimer::~DeadlineTimer() = default;

std::optional<timespec> DeadlineTimer::wallTime(const QDateTime& date, std::chrono::milliseconds leeway) {
    if (!date.isValid()) return std::nullopt;
    const qint64 ms = date.toMSecsSinceEpoch();
    // Rounding down keeps the nanoseconds non-negative before 1970 too: -1500 ms becomes -2 s plus
    // 500,000,000 ns.
    double seconds = std::floor(static_cast<double>(ms) / 1000.0);
    double nanos = static_cast<double>(ms - static_cast<qint64>(seconds) * 1000) * 1e6;
    // Rounds up, never down, so a deadline is not early: with 6 s of leeway, 10.25 s becomes 11 s.
    if (leeway >= std::chrono::seconds(1) && nanos > 0) {
        seconds += 1;
        nanos = 0;
    }
    if (!std::isfinite(seconds) || seconds > static_cast<double>(std::numeric_limits<time_t>::max()))
        return std::nullopt;
    return timespec{static_cast<time_t>(seconds), static_cast<long>(nanos)};
}

QDateTime DeadlineTimer::latestDeadline() {
    return QDateTime::fromSecsSinceEpoch(WallClockTimer::latestSecond, QTimeZone::utc());
}

void DeadlineTimer::schedule(const QDateTime& at, std::function<void()> handler) {
    source->disarm();
    const auto when = wallTime(at, slack);
    if (!when) return; // not expressible: never fires
    source->arm(*when, std::move(handler));
}

void DeadlineTimer::cancel() {
    source->disarm();
}

bool DeadlineTimer::isPending() const {
    return source->isArmed();
}
