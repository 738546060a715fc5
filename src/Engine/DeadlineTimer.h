// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DeadlineScheduling.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

class WallClockTimer;

// The wall-clock deadline timer on the main thread.
class DeadlineTimer : public DeadlineScheduling {
  public:
    explicit DeadlineTimer(std::chrono::milliseconds leeway);
    ~DeadlineTimer() override;

    void schedule(const QDateTime& at, std::function<void()> handler) override;
    void cancel() override;

    bool isPending() const;
    std::chrono::milliseconds leeway() const { return slack; }

    // The wall-clock instant for a date; absent when the date cannot be expressed (such a deadline never
    // fires). With a leeway of a second or more the instant is rounded up to a whole second, so
    // wake-ups coalesce.
    static std::optional<timespec> wallTime(const QDateTime& date, std::chrono::milliseconds leeway = {});
    // The latest instant a deadline can be held at; one set later fires there.
    static QDateTime latestDeadline();

  private:
    std::chrono::milliseconds slack;
    std::unique_ptr<WallClockTimer> source;
};
