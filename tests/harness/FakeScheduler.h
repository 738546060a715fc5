// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DeadlineScheduling.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <utility>

namespace test {

// Never fires by itself: the test moves its clock and fires what is due.
class FakeScheduler : public DeadlineScheduling {
  public:
    void schedule(const QDateTime& when, std::function<void()> fn) override {
        at = when;
        handler = std::move(fn);
        ++schedules;
    }
    void cancel() override {
        at.reset();
        handler = nullptr;
        ++cancels;
    }
    void fire() {
        auto fn = std::exchange(handler, nullptr);
        at.reset();
        if (fn) fn();
    }

    std::optional<QDateTime> at;
    std::function<void()> handler;
    int schedules = 0;
    int cancels = 0;
};

} // namespace test
