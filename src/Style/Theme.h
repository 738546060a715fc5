// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Animation.h"
#include "Style/Appearance.h"

#include <QColor>
#include <QLinearGradient>

// The application's named colours and animation constants. Colours that follow the appearance take it
// as an argument; the others are the same in light and dark.
namespace Theme {

QColor accent(Appearance appearance);
QColor onAccent();
QLinearGradient iconGradient(const QPointF& top, const QPointF& bottom);
QColor subtleFill(Appearance appearance);
QColor raisedFill(Appearance appearance);
QColor hairline(Appearance appearance);
QColor warning(Appearance appearance);
QColor danger(Appearance appearance);
QColor success(Appearance appearance);
Animation quickEase();
Animation owlSpring();

// The platform colours the constants are built from.
QColor primary(Appearance appearance);
QColor secondary(Appearance appearance);
QColor tertiary(Appearance appearance);
QColor windowBackground(Appearance appearance);
QColor controlBackground(Appearance appearance);
QColor labelColor(Appearance appearance);
QColor systemOrange(Appearance appearance);

// colour with its alpha multiplied by opacity.
QColor withOpacity(QColor colour, double opacity);

} // namespace Theme
