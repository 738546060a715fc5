// SPDX-License-Identifier: MIT
#pragma once

#include <QPainterPath>
#include <QRectF>

// The owl glyph centred and fitted in any rectangle; openness outside 0…1 is clamped.
struct WakeOwlShape {
    double openness = 1;

    // The largest rectangle of the owl's aspect centred in rect.
    static QRectF owlRect(const QRectF& rect);
    QPainterPath path(const QRectF& rect) const;
};
