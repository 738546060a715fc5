// SPDX-License-Identifier: MIT
#include "Platform/ClockSetWatcher.h"

#include "Base/Log.h"

#include <QSocketNotifier>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

// Turns changes of the wall clock into the clockSet() signal. start() creates and arms a timerfd
// and has a socket notifier watch it; onReadable() reads it, arms it again and emits the signal
// when the read was cancelled by a clock change.
ClockSetWatcher::ClockSetWatcher(QObject* parent) : QObject(parent) {}

ClockSetWatcher::~ClockSetWatcher() {
    // The notifier goes first, so it does not watch a closed descriptor.
    delete notifier;
    if (fd >= 0) ::close(fd);
}

Result<void> ClockSetWatcher::start() {
    if (fd >= 0) return {};
    fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return Error{QStringLiteral("no timerfd: %1").arg(qt_error_string(errno))};
    if (auto armed = arm(); !armed) {
        ::close(fd);
        // Back to -1, so that start() can be tried again and the destructor does not close the
        // descriptor twice.
        fd = -1;
        return armed;
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ClockSetWatcher::onReadable);
    return {};
}

Result<void> ClockSetWatcher::arm() {
    itimerspec farFuture{};
    farFuture.it_value.tv_sec = static_cast<time_t>(INT32_MAX); // never expires in practice
    if (timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farFuture, nullptr) == 0) return {};
    return Error{QStringLiteral("cannot arm the timerfd: %1").arg(qt_error_string(errno))};
}

void ClockSetWatcher::onReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(fd, &expirations, sizeof expirations);
    const bool cancelled = n < 0 && errno == ECANCELED;
    if (n < 0 && !cancelled) return;
    if (const auto armed = arm(); !armed)
        qCWarning(Log::sensors, "Clock changes are no longer followed: %s",
                  qPrintable(armed.error().message));
    if (cancelled) emit clockSet();
}
