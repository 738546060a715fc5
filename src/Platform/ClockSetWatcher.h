// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QObject>
#include <ctime>
#include <functional>
#include <optional>

class QSocketNotifier;

// A CLOCK_REALTIME timerfd armed far in the future with TFD_TIMER_CANCEL_ON_SET: its read fails with
// ECANCELED whenever the wall clock is set (and after a resume, when the offset to the monotonic clock
// changed).
class ClockSetWatcher : public QObject {
    Q_OBJECT
  public:
    // The wall clock now; the instant armed is chosen after it.
    using Clock = std::function<timespec()>;
    static timespec realtimeNow();

    explicit ClockSetWatcher(Clock now = realtimeNow, QObject* parent = nullptr);
    ~ClockSetWatcher() override;

    Result<void> start();

    // The instant to arm: the farthest the kernel holds (an armed instant that the clock passes fires
    // on every read, for ever); absent when the clock itself is past it.
    static std::optional<timespec> armInstant(timespec now);
    // The instant armed last; absent before start() or once the watcher gave up.
    const std::optional<timespec>& armedAt() const { return armed; }
    // Times the timer woke the process: a clock set or an expiry.
    int wakeups() const { return wakeCount; }

  signals:
    void clockSet();

  private:
    Result<void> arm();
    void onReadable();
    void stop();

    Clock clock;
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::optional<timespec> armed;
    int wakeCount = 0;
};
