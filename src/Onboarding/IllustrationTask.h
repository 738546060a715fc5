// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

// A picture's one-shot sequence: each step sleeps, then acts. Sleeps run on the monotonic clock; a
// cancelled run stops where it is, and run() starts again from the first step.
class IllustrationTask {
  public:
    struct Step {
        int sleepMs;
        std::function<void()> action;
    };

    IllustrationTask();

    void run(std::vector<Step> steps);
    void cancel();
    bool isRunning() const { return index < steps.size(); }
    // The sleep now in progress, in milliseconds.
    std::optional<int> pendingSleep() const;
    // Ends the current sleep at once, as a sleep that fails does.
    void wakeNow();

  private:
    void advance();

    std::vector<Step> steps;
    std::size_t index = 0;
    QTimer timer;
};
