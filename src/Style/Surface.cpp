// SPDX-License-Identifier: MIT
#include "Style/Surface.h"

#include "Style/Theme.h"

#include <QPainter>

namespace Surface {

namespace {
// Paints raised areas in two passes, so that a view can draw its content between them.
// background() picks one fill from the environment and the surface's role, and overlay() adds the
// contrast border on top; paint() runs both in that order. Lines go through innerStroke(), which
// keeps them within the shape, and each function that changes the painter restores it before
// returning.
bool isWindowLike(SurfaceStyle style) {
    return style == SurfaceStyle::panel || style == SurfaceStyle::hud;
}
} // namespace

QColor translucentFill(SurfaceStyle style, Appearance a) {
    const bool dark = a == Appearance::dark;
    // The HUD fills have the lower alpha of the two roles, 224 and 232 against 236 and 240, so
    // more shows through them.
    if (style == SurfaceStyle::hud) return dark ? QColor(28, 28, 30, 224) : QColor(250, 250, 250, 232);
    return dark ? QColor(44, 44, 46, 236) : QColor(246, 246, 246, 240);
}

void innerStroke(QPainter& painter, const SurfaceShape& shape, double width, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    // The pen is centred on its path, so moving the path in by half the width puts the line's
    // outer edge on the shape's edge: a 0.5 line runs along an inset of 0.25.
    painter.drawPath(shape.inset(width / 2).path());
    painter.restore();
}

void background(QPainter& painter, SurfaceStyle style, const SurfaceShape& shape, const Environment& env) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Appearance a = env.appearance;
    // Tested before the role, so no translucent fill or tint is used while transparency is
    // reduced.
    if (env.reduceTransparency) {
        painter.setBrush(isWindowLike(style) ? Theme::windowBackground(a) : Theme::controlBackground(a));
        painter.drawPath(shape.path());
    } else if (isWindowLike(style)) {
        painter.setBrush(translucentFill(style, a));
        painter.drawPath(shape.path());
    } else {
        painter.setBrush(Theme::withOpacity(Theme::primary(a), 0.05));
        painter.drawPath(shape.path());
        innerStroke(painter, shape, 0.5, Theme::withOpacity(Theme::primary(a), 0.08));
    }
    painter.restore();
}

void overlay(QPainter& painter, SurfaceStyle, const SurfaceShape& shape, const Environment& env) {
    // The role is ignored: with increased contrast every surface gets the same border.
    if (env.increaseContrast)
        innerStroke(painter, shape, 1, Theme::withOpacity(Theme::primary(env.appearance), 0.5));
}

void paint(QPainter& painter, SurfaceStyle style, const SurfaceShape& shape, const Environment& env) {
    background(painter, style, shape, env);
    overlay(painter, style, shape, env);
}

} // namespace Surface
