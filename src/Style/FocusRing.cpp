// SPDX-License-Identifier: MIT
#include "Style/FocusRing.h"

#include "Style/Theme.h"

#include <QPainter>

// Strokes a focus ring in the theme's accent, centred on the rectangle's edge, and leaves the
// painter's pen, brush and antialiasing changed for the caller.
QColor focusRingColor(Appearance appearance) {
    return Theme::accent(appearance);
}

void paintFocusRing(QPainter& painter, const QRectF& rect, double radius, Appearance appearance) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusRingColor(appearance), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
}
