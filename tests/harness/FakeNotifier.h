// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/NotificationPosting.h"

#include <QDateTime>
#include <vector>

namespace test {

// Keeps what would have been posted; answers only when the test answers.
class FakeNotifier : public NotificationPosting {
  public:
    std::vector<int> batteryStops;
    std::vector<QDateTime> warnings; // every scheduled ending warning, oldest first
    int cancels = 0;
    int lowPowerHints = 0;

    void registerCategories() override {}
    void postBatteryStop(int percent) override { batteryStops.push_back(percent); }
    void scheduleEndingWarning(const QDateTime& end) override { warnings.push_back(end); }
    void cancelEndingWarning() override { ++cancels; }
    void postLowPowerHint() override { ++lowPowerHints; }

    void answer(NotificationAction action) { emit this->action(action); }
};

} // namespace test
