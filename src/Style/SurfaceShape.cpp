// SPDX-License-Identifier: MIT
#include "Style/SurfaceShape.h"

#include <algorithm>

namespace {

// A corner that eases into its straight edges instead of meeting them at a sharp change of curvature:
// the curve starts a little before a circular arc would and bends a little tighter in the middle.
constexpr double reach = 1.28;  // where the corner begins, in radii from the corner point
constexpr double handle = 0.36; // where its control points lie, in radii from the corner point

void addContinuousRect(QPainterPath& p, const QRectF& r, double radius) {
    const double a = std::min(radius * reach, std::min(r.width(), r.height()) / 2);
    const double b = a * handle / reach;
    const double l = r.left(), t = r.top(), rt = r.right(), bm = r.bottom();
    p.moveTo(l + a, t);
    p.lineTo(rt - a, t);
    p.cubicTo(rt - b, t, rt, t + b, rt, t + a);
    p.lineTo(rt, bm - a);
    p.cubicTo(rt, bm - b, rt - b, bm, rt - a, bm);
    p.lineTo(l + a, bm);
    p.cubicTo(l + b, bm, l, bm - b, l, bm - a);
    p.lineTo(l, t + a);
    p.cubicTo(l, t + b, l + b, t, l + a, t);
    p.closeSubpath();
}

} // namespace

SurfaceShape SurfaceShape::inset(double amount) const {
    return {rect.adjusted(amount, amount, -amount, -amount), std::max(0.0, cornerRadius - amount)};
}

bool SurfaceShape::isCapsule() const {
    return cornerRadius * 2 >= std::min(rect.width(), rect.height());
}

bool SurfaceShape::fillsAll(const QRectF& area, double edge) const {
    if (rect.isEmpty()) return false;
    const double shorter = std::min(rect.width(), rect.height()) / 2;
    // Away from the corners, either across the shape or down it, only the straight edges remain.
    const double corner = isCapsule() ? shorter : std::min(cornerRadius * reach, shorter);
    return rect.adjusted(edge, corner, -edge, -corner).contains(area) ||
           rect.adjusted(corner, edge, -corner, -edge).contains(area);
}

QPainterPath SurfaceShape::path() const {
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    if (rect.isEmpty()) return p;
    if (isCapsule()) {
        const double r = std::min(rect.width(), rect.height()) / 2;
        p.addRoundedRect(rect, r, r);
    } else if (cornerRadius <= 0) {
        p.addRect(rect);
    } else {
        addContinuousRect(p, rect, cornerRadius);
    }
    return p;
}
