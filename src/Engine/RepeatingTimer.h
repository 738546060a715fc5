// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

class QTimer;

// A repeating tick on the main thread with a tolerance of a tenth of the interval; the first tick
// comes one interval after start().
class RepeatingTimer {
  public:
    RepeatingTimer();
    ~RepeatingTimer();

    void start(double interval, std::function<void()> handler);
    void stop();
    bool isRunning() const { return timer != nullptr; }
    double interval() const { return seconds; }

  private:
    std::unique_ptr<QTimer> timer;
    double seconds = 0;
};
