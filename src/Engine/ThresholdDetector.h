// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>

// Turns periodic samples into an on/off signal: on after activationSamples consecutive samples above the
// threshold, off once the samples have stayed at or below it for cooldown seconds.
struct ThresholdDetector {
    double threshold = 0;
    int64_t activationSamples = 2;
    double cooldown = 60;
    bool isActive = false;
    int64_t samplesAbove = 0;
    std::optional<QDateTime> belowSince;

    ThresholdDetector() = default;
    explicit ThresholdDetector(double threshold, int64_t activationSamples = 2, double cooldown = 60)
        : threshold(threshold), activationSamples(activationSamples), cooldown(cooldown) {}

    // A value that cannot be compared (NaN) counts as at or below the threshold.
    void record(double value, const QDateTime& at);

    bool operator==(const ThresholdDetector&) const = default;
};
