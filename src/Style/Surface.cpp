// SPDX-License-Identifier: MIT
#include "Style/Surface.h"

#include "Style/Theme.h"

#include <QBrush>
#include <QPainter>
#include <QRect>

namespace Surface {

namespace {
// Header, card and chip are left out and get the tint with a hairline, or the control colour under
// reduced transparency.
bool isWindowLike(SurfaceStyle style) {
    return style == SurfaceStyle::panel || style == SurfaceStyle::hud;
}

} // namespace

QColor translucentFill(SurfaceStyle style, Appearance a) {
    const bool dark = a == Appearance::dark;
    // Only the HUD is told apart; any other style gets the panel's fill, so background() checks
    // isWindowLike() first.
    if (style == SurfaceStyle::hud) return dark ? QColor(28, 28, 30, 224) : QColor(250, 250, 250, 232);
    return dark ? QColor(44, 44, 46, 236) : QColor(246, 246, 246, 240);
}

void innerStroke(QPainter& painter, const SurfaceShape& shape, double width, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    // A pen straddles its path, so the path moves in by half the width: a 1-point line runs from
    // the outline to 1 point inside.
    painter.drawPath(shape.inset(width / 2).path());
    painter.restore();
}

bool liesClear(const SurfaceShape& shape, const QRect& repainted, double edge) {
    // A device pixel beyond the repainted part each way: at a fractional scale its edge pixels are
    // filled whole, as the clip rounds them.
    return !repainted.isEmpty() && shape.fillsAll(QRectF(repainted).adjusted(-1, -1, 1, 1), edge);
}

void fill(QPainter& painter, const SurfaceShape& shape, const QBrush& brush, const QRect& repainted,
          double edge) {
    painter.save();
    painter.setPen(Qt::NoPen);
    if (liesClear(shape, repainted, edge)) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Reaches one unit past the repainted part on each side, so the painter must be clipped to
        // that part; otherwise a translucent brush would build up on the surrounding pixels.
        painter.fillRect(repainted.adjusted(-1, -1, 1, 1), brush);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(brush);
        painter.drawPath(shape.path());
    }
    painter.restore();
}

void background(QPainter& painter, SurfaceStyle style, const SurfaceShape& shape, const Environment& env,
                const QRect& repainted) {
    const Appearance a = env.appearance;
    if (env.reduceTransparency)
        fill(painter, shape, isWindowLike(style) ? Theme::windowBackground(a) : Theme::controlBackground(a),
             repainted);
    else if (isWindowLike(style))
        fill(painter, shape, translucentFill(style, a), repainted);
    else {
        // Used as the stroke's width and as the clearance in both tests, so the hairline is
        // skipped only where the repainted part cannot touch it.
        const double hairline = 0.5;
        fill(painter, shape, Theme::withOpacity(Theme::primary(a), 0.05), repainted, hairline);
        if (!liesClear(shape, repainted, hairline))
            innerStroke(painter, shape, hairline, Theme::withOpacity(Theme::primary(a), 0.08));
    }
}

// Draws nothing unless contrast is increased, and the border is the same for every style.
void overlay(QPainter& painter, SurfaceStyle, const SurfaceShape& shape, const Environment& env) {
    if (env.increaseContrast)
        innerStroke(painter, shape, 1, Theme::withOpacity(Theme::primary(env.appearance), 0.5));
}

void paint(QPainter& painter, SurfaceStyle style, const SurfaceShape& shape, const Environment& env) {
    // With no repainted part given, the whole shape is filled and outlined.
    background(painter, style, shape, env);
    overlay(painter, style, shape, env);
}

} // namespace Surface
