// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <ctime>
#include <functional>
#include <optional>

class QSocketNotifier;

// A one-shot timer at an absolute CLOCK_REALTIME instant (timerfd, TFD_TIMER_ABSTIME): time spent
// asleep counts, so a deadline that passed during suspend fires right after resume.
class WallClockTimer : public QObject {
    Q_OBJECT
  public:
    explicit WallClockTimer(QObject* parent = nullptr);
    ~WallClockTimer() override;

    // The kernel keeps timer instants as signed 64-bit nanoseconds since 1970, so nothing after this
    // second (2262-04-11 23:47:16 UTC) can be held: a later instant is armed at this one.
    static constexpr time_t latestSecond = 9'223'372'036;

    // Arms the timer at `when`, replacing any pending instant. A time at or before the epoch fires at once.
    void arm(timespec when, std::function<void()> fired);
    void disarm();
    bool isArmed() const { return armed; }

  private:
    void onReadable();

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::function<void()> handler;
    bool armed = false;
};
