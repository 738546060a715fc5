// SPDX-License-Identifier: MIT
#include "Onboarding/IllustrationTask.h"

// Plays a list of timed actions on one single-shot timer. Starting a run drops the previous one;
// each timeout then acts, moves the index on and arms the next sleep. The run ends when the index
// reaches the end of the list.
IllustrationTask::IllustrationTask() {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] { wakeNow(); });
}

void IllustrationTask::run(std::vector<Step> sequence) {
    cancel();
    steps = std::move(sequence);
    index = 0;
    advance();
}

void IllustrationTask::cancel() {
    timer.stop();
    steps.clear();
    index = 0;
}

std::optional<int> IllustrationTask::pendingSleep() const {
    if (!isRunning()) return std::nullopt;
    return steps[index].sleepMs;
}

void IllustrationTask::wakeNow() {
    if (!isRunning()) return;
    timer.stop();
    // An action may itself call cancel() or run(), which replace the steps, so it is copied and
    // the index moved on before the call.
    const auto action = steps[index].action;
    ++index;
    if (action) action();
    advance();
}

void IllustrationTask::advance() {
    // Steps without a sleep run at once.
    while (isRunning() && steps[index].sleepMs <= 0) {
        const auto action = steps[index].action;
        ++index;
        if (action) action();
    }
    if (isRunning()) timer.start(steps[index].sleepMs);
}
