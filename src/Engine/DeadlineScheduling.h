// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <functional>

// Runs a handler once at an absolute calendar date; a new schedule replaces the pending one.
class DeadlineScheduling {
  public:
    virtual ~DeadlineScheduling() = default;
    virtual void schedule(const QDateTime& at, std::function<void()> handler) = 0;
    virtual void cancel() = 0;
};
