// SPDX-License-Identifier: MIT
#include "Style/PrimaryActionButtonStyle.h"

#include "Style/FittedLine.h"
#include "Style/Surface.h"
#include "Style/SurfaceShape.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// A soft shadow made of a few widening, fading copies of the shape: enough for radii of a few points.
void paintShadow(QPainter& p, const QPainterPath& shape, QColor colour, double radius, QPointF offset) {
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 4;
    for (int i = steps; i >= 1; --i) {
        // The widest copy comes first. With radius 3 the copies grow by 3, 2.25, 1.5 and 0.75, so
        // they overlap most near the shape and the shadow fades outwards.
        const double grow = radius * i / steps;
        QColor c = colour;
        // Each copy carries 0.35 of the colour's alpha: 0.25 becomes 0.0875, and the four together
        // reach about 0.31 where they overlap.
        c.setAlphaF(static_cast<float>(colour.alphaF() / steps * 1.4));
        QPainterPathStroker stroker;
        // A stroke lies half on each side of the outline, so twice the growth is needed to reach
        // grow outside it.
        stroker.setWidth(grow * 2);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath spread = shape.united(stroker.createStroke(shape));
        p.setBrush(c);
        p.drawPath(spread.translated(offset));
    }
    p.restore();
}

} // namespace

QSizeF PrimaryActionButtonStyle::minimumSize(const QSizeF& label) const {
    // The 32 is the 16 points on each side that paint() takes off again for the label; changing
    // one without the other squeezes or loosens the text.
    if (isCompact) return {label.width() + 32, std::max(30.0, label.height())};
    return {label.width(), std::max(36.0, label.height())};
}

void PrimaryActionButtonStyle::paintBackground(QPainter& p, const QRectF& capsule, bool isEnabled,
                                               Appearance a) const {
    const SurfaceShape shape = SurfaceShape::capsule(capsule);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Being disabled outranks the prominence: both kinds then look the same and have no shadow.
    if (!isEnabled) {
        p.setBrush(Theme::subtleFill(a));
        p.drawPath(shape.path());
    } else if (prominence == Prominence::accent) {
        // Radius 3 moved down by 1 reaches 2 points above the capsule, 3 beside it and 4 below.
        // PrimaryActionButton::shadowMargins() leaves 2, 4 and 5, so a larger shadow here needs
        // larger margins there.
        paintShadow(p, shape.path(), QColor::fromRgbF(0.6f, 0.35f, 0, 0.25f), 3, {0, 1});
        p.setBrush(Theme::accent(a));
        p.drawPath(shape.path());
        // The gradient ends at the capsule's middle and its last colour, fully transparent,
        // continues below, so only the upper half of the rim is lit.
        QLinearGradient highlight(capsule.topLeft(), QPointF(capsule.left(), capsule.center().y()));
        highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.45f));
        highlight.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(highlight), 1));
        // The inset of half the pen's width keeps the line inside the capsule.
        p.drawPath(shape.inset(0.5).path());
    } else {
        paintShadow(p, shape.path(), QColor::fromRgbF(0, 0, 0, 0.12f), 2, {0, 1});
        p.setBrush(Theme::raisedFill(a));
        p.drawPath(shape.path());
        Surface::innerStroke(p, shape, 0.5, Theme::hairline(a));
    }
    p.restore();
}

void PrimaryActionButtonStyle::paint(QPainter& p, const QRectF& rect, const QString& label, bool isEnabled,
                                     double pressedAmount, const Environment& env) const {
    const Appearance a = env.appearance;
    const double scale = 1 - 0.02 * pressedAmount;
    p.save();
    // Scaling happens about the centre, so the button shrinks evenly: a 200-point capsule at full
    // press is 196 wide, 2 points in from each end.
    p.translate(rect.center());
    p.scale(scale, scale);
    p.translate(-rect.center());
    paintBackground(p, rect, isEnabled, a);

    const QFont font =
        isCompact ? textFont(TextStyle::body, {QFont::DemiBold}) : textFont(TextStyle::headline);
    const QColor text = !isEnabled                          ? Theme::secondary(a)
                        : prominence == Prominence::neutral ? Theme::labelColor(a)
                                                            : Theme::onAccent();
    const QRectF labelRect = isCompact ? rect.adjusted(16, 0, -16, 0) : rect;
    const FittedLine line = fitLine(label, font, labelRect.width(), 1.0);
    p.setFont(line.font);
    p.setPen(text);
    p.drawText(labelRect, Qt::AlignCenter, line.text);
    p.restore();

    // The restore above dropped the scaling, so it is set up again to make the veil match the
    // shrunken capsule. It comes after the label and so darkens the text too; at half press the
    // scale is 0.99 and the veil's alpha 0.02.
    if (pressedAmount > 0) {
        // Brightness −0.04 while pressed: darken what was drawn inside the capsule.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(rect.center());
        p.scale(scale, scale);
        p.translate(-rect.center());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(0.04 * pressedAmount)));
        p.drawPath(SurfaceShape::capsule(rect).path());
        p.restore();
    }
}
