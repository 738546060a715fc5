// SPDX-License-Identifier: MIT
#include "Style/FocusRing.h"

#include "Style/Theme.h"

#include <QPainter>

// Strokes centred on the edge of rect, so half the line falls outside; the painter keeps the new
// pen and brush.
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius, Appearance appearance) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent(appearance), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
}
