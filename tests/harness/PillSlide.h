// SPDX-License-Identifier: MIT
#pragma once

#include "Style/OptionTrack.h"

#include <QVariantAnimation>
#include <algorithm>
#include <gtest/gtest.h>

namespace test {

// Pauses the track's running slide and steps through it: some moment must put the pill's left edge
// strictly between the two cells' left edges.
inline ::testing::AssertionResult slidesBetween(OptionTrack& track, const QRectF& from, const QRectF& to) {
    auto* slide = track.findChild<QVariantAnimation*>();
    if (!slide) return ::testing::AssertionFailure() << "the track has no slide";
    if (slide->state() != QAbstractAnimation::Running)
        return ::testing::AssertionFailure() << "the slide is not running";
    slide->pause();
    const double low = std::min(from.left(), to.left()), high = std::max(from.left(), to.left());
    for (int ms = 0; ms <= slide->duration(); ms += 4) {
        slide->setCurrentTime(ms);
        const double left = track.pillRect()->left();
        if (left > low && left < high) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the pill never stood between the two cells";
}

} // namespace test
