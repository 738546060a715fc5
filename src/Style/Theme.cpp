// SPDX-License-Identifier: MIT
#include "Style/Theme.h"

namespace Theme {

namespace {
// Supplies the palette as plain functions, along with two animations that are built once. A colour
// that follows the appearance is chosen by dark(), directly or through another colour:
// subtleFill() and hairline() thin out primary() with withOpacity(), labelColor() is primary(),
// and warning() is systemOrange(). A change to one of those base colours therefore reaches the
// colours built on it.
bool dark(Appearance a) {
    return a == Appearance::dark;
}
} // namespace

// Our own amber: warm enough to read as "awake", light enough that black text on it stays above 4.5:1.
QColor accent(Appearance a) {
    return dark(a) ? QColor(0xFF, 0xB8, 0x30) : QColor(0xF2, 0xA0, 0x0C);
}
QColor onAccent() {
    return QColor::fromRgbF(0, 0, 0, 0.84f);
}

// The points are in the coordinates of whoever paints; the lighter blue sits at the first and the
// darker at the second.
QLinearGradient iconGradient(const QPointF& top, const QPointF& bottom) {
    QLinearGradient g(top, bottom);
    g.setColorAt(0, QColor::fromRgbF(0.23f, 0.26f, 0.64f));
    g.setColorAt(1, QColor::fromRgbF(0.11f, 0.12f, 0.37f));
    return g;
}

QColor subtleFill(Appearance a) {
    // The primary colour's own alpha counts too: 0.85 * 0.07 gives about 0.06.
    return withOpacity(primary(a), 0.07);
}
QColor raisedFill(Appearance a) {
    // Translucent in dark, so the surface beneath shows through, but opaque white in light.
    return dark(a) ? QColor::fromRgbF(1, 1, 1, 0.2f) : QColor(Qt::white);
}
QColor hairline(Appearance a) {
    return withOpacity(primary(a), 0.08);
}
QColor warning(Appearance a) {
    return systemOrange(a);
}
QColor danger(Appearance a) {
    return dark(a) ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}
QColor success(Appearance a) {
    return dark(a) ? QColor(0x32, 0xD7, 0x4B) : QColor(0x28, 0xCD, 0x41);
}

Animation quickEase() {
    // Built on the first call; callers get a copy, so changing theirs leaves this one alone.
    static const Animation ease = Animation::easeInOut(0.12);
    return ease;
}

Animation owlSpring() {
    static const Animation spring = Animation::spring(0.38, 0.78);
    return spring;
}

QColor primary(Appearance a) {
    return dark(a) ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.85f);
}
QColor secondary(Appearance a) {
    return dark(a) ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}
QColor tertiary(Appearance a) {
    return dark(a) ? QColor::fromRgbF(1, 1, 1, 0.25f) : QColor::fromRgbF(0, 0, 0, 0.26f);
}
QColor windowBackground(Appearance a) {
    return dark(a) ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC);
}
QColor controlBackground(Appearance a) {
    return dark(a) ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
}
QColor labelColor(Appearance a) {
    return primary(a);
}
QColor systemOrange(Appearance a) {
    return dark(a) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
}

// The colour comes by value, so the caller's stays as it was. An opacity between 0 and 1 keeps the
// alpha in range.
QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

} // namespace Theme
