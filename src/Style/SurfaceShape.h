// SPDX-License-Identifier: MIT
#pragma once

#include <QPainterPath>
#include <QRectF>

// A rounded rectangle with continuous corners, or a capsule when the radius reaches half the shorter
// side (callers pass 999 for a capsule). inset() shrinks it evenly, for inner strokes.
struct SurfaceShape {
    QRectF rect;
    double cornerRadius = 0;

    static SurfaceShape capsule(const QRectF& rect) { return {rect, 999}; }

    SurfaceShape inset(double amount) const;
    QPainterPath path() const;
    bool isCapsule() const;
    // Whether area lies where the shape is filled throughout and at least edge inside its outline: there
    // filling the shape is filling the area, and an inner stroke of up to that width does not reach.
    bool fillsAll(const QRectF& area, double edge) const;
};
