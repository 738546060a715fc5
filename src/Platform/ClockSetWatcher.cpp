// SPDX-License-Identifier: MIT
#include "Platform/ClockSetWatcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

ClockSetWatcher::ClockSetWatcher(QObject* parent) : QObject(parent) {}

ClockSetWatcher::~ClockSetWatcher() {
    delete notifier;
    if (fd >= 0) ::close(fd);
}

bool ClockSetWatcher::start() {
    if (fd >= 0) return true;
    fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return false;
    if (!arm()) {
        ::close(fd);
        fd = -1;
        return false;
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ClockSetWatcher::onReadable);
    return true;
}

bool ClockSetWatcher::arm() {
    itimerspec farFuture{};
    farFuture.it_value.tv_sec = static_cast<time_t>(INT32_MAX); // never expires in practice
    return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farFuture, nullptr) == 0;
}

void ClockSetWatcher::onReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(fd, &expirations, sizeof expirations);
    const bool cancelled = n < 0 && errno == ECANCELED;
    if (n < 0 && !cancelled) return;
    arm();
    if (cancelled) emit clockSet();
}
