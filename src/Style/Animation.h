// SPDX-License-Identifier: MIT
#pragma once

// An animation curve as the views ask for it: a spring (response, damping fraction) or a timed ease.
// progress() maps elapsed time (0…1 of duration()) to the eased fraction; springs may overshoot 1.
struct Animation {
    enum class Curve { easeInOut, easeOut, linear, spring };

    Curve curve = Curve::easeInOut;
    double duration = 0.25;     // seconds; for a spring, the time it takes to settle
    double response = 0;        // spring only: seconds per undamped oscillation
    double dampingFraction = 1; // spring only

    static Animation spring(double response, double dampingFraction);
    static Animation easeInOut(double duration);
    static Animation easeOut(double duration);
    static Animation linear(double duration);

    int durationMs() const;
    double progress(double fraction) const;

    bool operator==(const Animation&) const = default;
};
