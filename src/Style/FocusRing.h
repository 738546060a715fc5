// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Environment.h"

#include <QRectF>

class QPainter;

// The keyboard-focus outline of the controls we paint ourselves: a 1.5 px accent line along a rounded
// rectangle. The painter's state is left as it was.
void paintFocusRing(QPainter& painter, const QRectF& outline, qreal radius, Appearance appearance);
