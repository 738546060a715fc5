// SPDX-License-Identifier: MIT
#include "Engine/ThresholdDetector.h"

// Counts unbroken high samples to switch on, and times the stretch since the first low sample to
// switch off, so one high sample restarts the cooldown.
void ThresholdDetector::record(double value, const QDateTime& at) {
    if (value > threshold) {
        samplesAbove += 1;
        belowSince.reset();
        if (samplesAbove >= activationSamples) isActive = true;
        return;
    }
    samplesAbove = 0;
    if (!isActive) return;
    if (!belowSince) belowSince = at;
    if (static_cast<double>(belowSince->msecsTo(at)) / 1000.0 >= cooldown) {
        isActive = false;
        belowSince.reset();
    }
}
