// SPDX-License-Identifier: MIT
#include "Blocks/Divider.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QPainter>

// Fixes the height at the padding plus one pixel and paints only the bottom row: with padding 8
// the height is 9 and the line lies at y = 8.
Divider::Divider(int paddingAbove, QWidget* parent) : QWidget(parent), above(paddingAbove) {
    setFixedHeight(1 + above);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(QRectF(0, above, width(), 1), Theme::hairline(Environment::of(this).appearance));
}
