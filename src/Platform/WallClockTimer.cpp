// SPDX-License-Identifier: MIT
#include "Platform/WallClockTimer.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

WallClockTimer::WallClockTimer(QObject* parent) : QObject(parent) {
    fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd >= 0) {
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &WallClockTimer::onReadable);
    }
}

WallClockTimer::~WallClockTimer() {
    delete notifier;
    if (fd >= 0) ::close(fd);
}

void WallClockTimer::arm(timespec when, std::function<void()> fired) {
    handler = std::move(fired);
    // A zero it_value would disarm; the earliest real instant keeps "fire at once" for past dates.
    if (when.tv_sec < 0 || (when.tv_sec == 0 && when.tv_nsec <= 0)) when = {0, 1};
    itimerspec spec{};
    spec.it_value = when;
    armed = fd >= 0 && ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
}

void WallClockTimer::disarm() {
    armed = false;
    handler = nullptr;
    if (fd < 0) return;
    itimerspec spec{};
    ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr);
    uint64_t expirations = 0;
    (void)::read(fd, &expirations, sizeof expirations); // drop an expiry not yet read
}

void WallClockTimer::onReadable() {
    uint64_t expirations = 0;
    if (::read(fd, &expirations, sizeof expirations) != sizeof expirations) return;
    if (!armed) return;
    // Idle again before the handler runs, so the handler may arm anew.
    armed = false;
    auto fired = std::move(handler);
    handler = nullptr;
    if (fired) fired();
}
