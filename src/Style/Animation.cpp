// SPDX-License-Identifier: MIT
#include "Style/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Displacement of a unit step response of a damped spring at time t (0 at rest start, 1 at target).
double springStep(double response, double zeta, double t) {
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double envelope = std::exp(-zeta * omega * t);
        return 1 - envelope * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
    }
    return 1 - std::exp(-omega * t) * (1 + omega * t);
}

} // namespace

Animation Animation::spring(double response, double dampingFraction) {
    Animation a;
    a.curve = Curve::spring;
    a.response = response;
    a.dampingFraction = std::clamp(dampingFraction, 0.05, 1.0);
    // Settled when the envelope has decayed to a thousandth of the distance.
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    a.duration = std::log(1000.0) / (a.dampingFraction * omega);
    return a;
}

Animation Animation::easeInOut(double duration) {
    return {Curve::easeInOut, duration, 0, 1};
}
Animation Animation::easeOut(double duration) {
    return {Curve::easeOut, duration, 0, 1};
}
Animation Animation::linear(double duration) {
    return {Curve::linear, duration, 0, 1};
}

int Animation::durationMs() const {
    return std::max(1, static_cast<int>(std::lround(duration * 1000)));
}

double Animation::progress(double fraction) const {
    const double f = std::clamp(fraction, 0.0, 1.0);
    switch (curve) {
    case Curve::linear:
        return f;
    case Curve::easeOut:
        return 1 - (1 - f) * (1 - f) * (1 - f);
    case Curve::easeInOut:
        return f < 0.5 ? 4 * f * f * f : 1 - std::pow(-2 * f + 2, 3) / 2;
    case Curve::spring:
        // The last frame lands exactly on the target.
        return f >= 1 ? 1 : springStep(response, dampingFraction, f * duration);
    }
    return f;
}
