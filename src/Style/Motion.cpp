// SPDX-License-Identifier: MIT
#include "Style/Motion.h"

#include "Style/Theme.h"

// Lets QVariantAnimation run on linear time and bends it through an Animation curve in
// interpolated, which Qt calls as time advances. animate resolves the curve first, because both
// the duration and the interpolation come from it.
Motion::Motion(std::optional<Animation> animation, QObject* parent)
    : QVariantAnimation(parent), requested(std::move(animation)), active(defaultSpring()) {}

Animation Motion::defaultSpring() {
    return Animation::spring(0.32, 0.86);
}

Animation Motion::resolved(const std::optional<Animation>& requested, bool reduceMotion) {
    if (reduceMotion) return Theme::quickEase();
    if (requested) return *requested;
    return defaultSpring();
}

void Motion::animate(const QVariant& from, const QVariant& target, bool reduceMotion) {
    stop();
    active = resolved(requested, reduceMotion);
    setDuration(active.durationMs());
    setStartValue(from);
    setEndValue(target);
    start();
}

QVariant Motion::interpolated(const QVariant& from, const QVariant& to, qreal progress) const {
    // A spring's progress can pass 1, which carries the value beyond the target before it settles.
    return QVariantAnimation::interpolated(from, to, active.progress(progress));
}
