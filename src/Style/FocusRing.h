// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Appearance.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The keyboard focus ring of the controls drawn here rather than by the widget style: an accent line
// 1.5 points wide along a rounded rectangle.
QColor focusRingColor(Appearance appearance);
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius, Appearance appearance);
