// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Environment.h"
#include "Style/SurfaceShape.h"

#include <QColor>

class QBrush;
class QPainter;
class QRect;

// The role of a raised area; the look follows from the role and the environment.
enum class SurfaceStyle { panel, header, card, chip, hud };

// The one background treatment for raised areas. A view paints background() before its content and
// overlay() after it, both exactly within the shape; the view's own geometry does not change.
//
// The rules, first match wins: Reduce Transparency gives an opaque system colour; otherwise panels and
// HUDs get a translucent fill (this platform has no blur behind windows); otherwise the primary tint
// with a hairline. Increase Contrast then adds a 1-point border over the content. Every border is an
// inner stroke, so the outer edge never grows.
namespace Surface {

// Given the part being repainted, a part that lies inside the shape, clear of its outline, is filled
// as a rectangle: a frame of a small moving piece does not outline the whole shape again.
void background(QPainter& painter, SurfaceStyle style, const SurfaceShape& shape,
                const Environment& environment, const QRect& repainted = {});
// Whether the repainted part lies inside the shape and at least edge clear of its outline.
bool liesClear(const SurfaceShape& shape, const QRect& repainted, double edge);
// Fills the shape with brush, or only the repainted part where it lies clear of the outline by edge.
void fill(QPainter& painter, const SurfaceShape& shape, const QBrush& brush, const QRect& repainted = {},
          double edge = 0);
void overlay(QPainter& painter, SurfaceStyle style, const SurfaceShape& shape,
             const Environment& environment);
// Both, for a surface without content of its own.
void paint(QPainter& painter, SurfaceStyle style, const SurfaceShape& shape, const Environment& environment);

// Strokes a line of the given width wholly inside the shape.
void innerStroke(QPainter& painter, const SurfaceShape& shape, double width, const QColor& colour);
// The translucent fill panels and HUDs use in place of a blur.
QColor translucentFill(SurfaceStyle style, Appearance appearance);

} // namespace Surface
