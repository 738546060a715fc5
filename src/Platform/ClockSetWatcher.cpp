// SPDX-License-Identifier: MIT
#include "Platform/ClockSetWatcher.h"

#include "Base/Log.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
// The kernel keeps timer instants as signed 64-bit nanoseconds since 1970 (until 2262-04-11); a later
// second would be clamped to the same instant.
constexpr time_t farthestSecond = 9'223'372'035;
} // namespace

timespec ClockSetWatcher::realtimeNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

ClockSetWatcher::ClockSetWatcher(Clock now, QObject* parent) : QObject(parent), clock(std::move(now)) {}

ClockSetWatcher::~ClockSetWatcher() {
    // The notifier goes first, so it does not watch a closed descriptor.
    delete notifier;
    if (fd >= 0) ::close(fd);
}

void ClockSetWatcher::stop() {
    // Called from the notifier's own signal too: it goes once that has returned.
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    notifier = nullptr;
    if (fd >= 0) ::close(fd);
    fd = -1;
    armed.reset();
}

std::optional<timespec> ClockSetWatcher::armInstant(timespec now) {
    if (now.tv_sec >= farthestSecond) return std::nullopt;
    return timespec{farthestSecond, 0};
}

Result<void> ClockSetWatcher::start() {
    if (fd >= 0) return {};
    fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return Error{QStringLiteral("no timerfd: %1").arg(qt_error_string(errno))};
    if (auto armedNow = arm(); !armedNow) {
        stop();
        return armedNow;
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ClockSetWatcher::onReadable);
    return {};
}

Result<void> ClockSetWatcher::arm() {
    armed.reset();
    const auto when = armInstant(clock());
    if (!when) return Error{QStringLiteral("the wall clock is past every instant a timer can hold")};
    itimerspec spec{};
    spec.it_value = *when;
    if (timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
        return Error{QStringLiteral("cannot arm the timerfd: %1").arg(qt_error_string(errno))};
    armed = when;
    return {};
}

void ClockSetWatcher::onReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(fd, &expirations, sizeof expirations);
    const bool cancelled = n < 0 && errno == ECANCELED;
    if (n < 0 && !cancelled) return;
    ++wakeCount;
    // After a cancellation or an expiry the timer is idle, and armed again from the clock as it now reads;
    // one that cannot be armed is closed rather than left to wake the process.
    if (const auto again = arm(); !again) {
        qCWarning(Log::sensors, "Clock changes are no longer followed: %s",
                  qPrintable(again.error().message));
        stop();
    }
    if (cancelled) emit clockSet();
}
