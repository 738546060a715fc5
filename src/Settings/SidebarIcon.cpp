// SPDX-License-Identifier: MIT
#include "Settings/SidebarIcon.h"

#include "Style/Symbol.h"
#include "Style/Theme.h"

#include <QPainter>
#include <QPainterPath>

// Paints a rounded gradient tile and draws the symbol on it twice, first as a faint black shadow
// and then in white, at the given pixel ratio.
QPixmap SidebarIcon::pixmap(const QString& symbol, qreal devicePixelRatio) {
    // Allocated in device pixels but painted in logical ones: at ratio 2 the canvas holds 40 × 40
    // pixels, and the drawing below still works in 20 × 20.
    QPixmap canvas(QSize(side, side) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, side, side), 5, 5);
    p.fillPath(tile, Theme::iconGradient(QPointF(0, 0), QPointF(0, side)));
    constexpr int glyph = 12;
    // Centres the glyph: (20 - 12) / 2 leaves 4 on each side.
    const QPointF at((side - glyph) / 2.0, (side - glyph) / 2.0);
    // A faint shadow half a point below, then the white symbol.
    p.setOpacity(0.15);
    p.drawPixmap(at + QPointF(0, 0.5), Symbol::pixmap(symbol, glyph, Qt::black, devicePixelRatio));
    p.setOpacity(1);
    p.drawPixmap(at, Symbol::pixmap(symbol, glyph, Qt::white, devicePixelRatio));
    return canvas;
}
