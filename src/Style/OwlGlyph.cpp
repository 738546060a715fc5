// SPDX-License-Identifier: MIT
#include "Style/OwlGlyph.h"

#include <QPainterPathStroker>
#include <QTransform>

namespace {

// Builds the owl mark as one filled path by boolean operations on a few simple shapes.
// owlGlyphPath() starts from the outline, cuts each eye out, puts its pupil back and cuts the beak
// last, while fitTransform() carries design coordinates into the target rectangle. Radii are plain
// numbers that do not pass through that transform, so owlGlyphPath() multiplies them by the same
// width ratio. The outline's bounds set the scale and origin for everything, so a change to the
// outline also moves and resizes the eyes and beak.
constexpr double eyeRadius = 16.5;
constexpr double pupilRadius = 7.4;
constexpr double lidRadius = 17.16;
constexpr QPointF designEyes[2] = {{-22.5, 51}, {22.5, 51}};

double lidOffset(double openness) {
    // The distance from an eye's centre up to its lid's centre. At openness 0 it is 10.23, so the
    // lid reaches 17.16 − 10.23 = 6.93 below the eye's centre and a crescent stays at the bottom;
    // at 1 it is 34.65, more than 16.5 + 17.16 = 33.66, so the lid clears the eye.
    return (openness * 1.48 + 0.62) * eyeRadius;
}

QPainterPath circle(const QPointF& centre, double radius) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(centre, radius, radius);
    return path;
}

QTransform fitTransform(const QRectF& rect) {
    const QRectF& bounds = owlOutlineBounds();
    const double s = rect.width() / bounds.width();
    QTransform t;
    // QTransform applies the last call first: a point loses the bounds' corner, is scaled, then
    // moves to rect's corner. The height of rect plays no part.
    t.translate(rect.left(), rect.top());
    t.scale(s, s);
    t.translate(-bounds.left(), -bounds.top());
    return t;
}

QPainterPath beakPath() {
    QPainterPath triangle;
    triangle.setFillRule(Qt::WindingFill);
    triangle.moveTo(-5, 64);
    triangle.lineTo(5, 64);
    triangle.lineTo(0, 78);
    triangle.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(2.4);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    QPainterPath outline = stroker.createStroke(triangle);
    outline.setFillRule(Qt::WindingFill);
    // The stroke alone is a band along the edges; the union fills its middle. The result is the
    // triangle grown by 1.2 units with rounded corners.
    return outline.united(triangle);
}

} // namespace

QPainterPath owlOutlinePath() {
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    // The curves run from the left ear tip across the brow, down the right side, round the chin
    // and back up. The halves mirror each other in x, so an edit to one side needs its twin.
    p.moveTo(-49, 0);
    p.cubicTo(-40.9, 8.8, -32.4, 15.5, -23.6, 17.2);
    p.cubicTo(-15.5, 18.6, -7.1, 19.6, 0, 19.6);
    p.cubicTo(7.1, 19.6, 15.5, 18.6, 23.6, 17.2);
    p.cubicTo(32.4, 15.5, 40.9, 8.8, 49, 0);
    p.cubicTo(49.7, 15.5, 51.4, 34.1, 50, 54.4);
    p.cubicTo(48.6, 83.8, 25.7, 102.4, 0, 102.4);
    p.cubicTo(-25.7, 102.4, -48.6, 83.8, -50, 54.4);
    p.cubicTo(-51.4, 34.1, -49.7, 15.5, -49, 0);
    p.closeSubpath();
    return p;
}

const QRectF& owlOutlineBounds() {
    // QPainterPath::boundingRect() solves for the curves' extrema, so this is the tight box.
    static const QRectF bounds = owlOutlinePath().boundingRect();
    return bounds;
}

double owlAspect() {
    static const double aspect = owlOutlineBounds().width() / owlOutlineBounds().height();
    return aspect;
}

QPainterPath owlFit(const QPainterPath& path, const QRectF& rect) {
    if (owlOutlineBounds().width() <= 0) return path;
    QPainterPath fitted = fitTransform(rect).map(path);
    fitted.setFillRule(path.fillRule());
    return fitted;
}

std::array<QPointF, 2> owlEyeCenters(const QRectF& rect) {
    const QTransform t = fitTransform(rect);
    return {t.map(designEyes[0]), t.map(designEyes[1])};
}

QPainterPath owlGlyphPath(const QRectF& rect, double openness) {
    const double s = rect.width() / owlOutlineBounds().width();
    const double d = lidOffset(openness);
    QPainterPath body = owlFit(owlOutlinePath(), rect);
    for (const QPointF& c : owlEyeCenters(rect)) {
        const QPainterPath lid = circle({c.x(), c.y() - d * s}, lidRadius * s);
        // The eye must go before the pupil is added, or cutting it would erase the pupil. The lid
        // trims both, so the body stays solid where the lid covers them.
        body = body.subtracted(circle(c, eyeRadius * s).subtracted(lid));
        body = body.united(circle(c, pupilRadius * s).subtracted(lid));
    }
    // The operands are non-zero paths; the result keeps the fill rule that describes its region.
    return body.subtracted(owlFit(beakPath(), rect));
}
