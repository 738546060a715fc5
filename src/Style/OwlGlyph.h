// SPDX-License-Identifier: MIT
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <array>

// The owl mark as geometry: a head silhouette in design units (y grows downward, y = 0 at the ear tips)
// with two eyes and a beak cut out as holes. One openness in 0…1 opens and closes both eyes.

// The tight box of the outline's curves (not the hull of its control points); computed once.
const QRectF& owlOutlineBounds();
// owlOutlineBounds() width ÷ height.
double owlAspect();

// The outline in design units, closed; built afresh on every call.
QPainterPath owlOutlinePath();
// Maps a design-space path into rect with one scale taken from the width.
QPainterPath owlFit(const QPainterPath& path, const QRectF& rect);
// The two eye centres, left first, mapped as owlFit maps points.
std::array<QPointF, 2> owlEyeCenters(const QRectF& rect);
// The finished glyph in a rectangle of aspect owlAspect(); openness in 0…1.
QPainterPath owlGlyphPath(const QRectF& rect, double openness);
