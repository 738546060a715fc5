// SPDX-License-Identifier: MIT
#include "Style/Symbol.h"

#include "Platform/XdgBaseDirectories.h"

#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// A symbol is named by the first freedesktop icon name it is looked up by, the rest of its chain after
// it; one with no chain has no freedesktop counterpart and is always drawn here.
const QHash<QString, QStringList>& table() {
    // Built on the first call and shared from then on. The order inside a chain is the order of
    // preference, as icon() takes the first name the theme has; the order of the entries means
    // nothing, since a QHash keeps none. A name with an empty chain goes straight to glyphs(), so
    // it needs an entry there or it shows as the neutral dot.
    static const QHash<QString, QStringList> names{
        {"system-shutdown-symbolic", {"system-shutdown-symbolic", "system-shutdown"}},
        {"alarm-symbolic", {"alarm-symbolic", "preferences-system-time-symbolic"}},
        {"emblem-system-symbolic",
         {"emblem-system-symbolic", "preferences-system-symbolic", "preferences-system"}},
        {"infinity", {}},
        {"circle-outline", {}},
        {"power-profile-power-saver-symbolic", {"power-profile-power-saver-symbolic"}},
        {"go-next-symbolic", {"go-next-symbolic", "go-next"}},
        {"dialog-warning-symbolic", {"dialog-warning-symbolic", "dialog-warning"}},
        {"circle-cross-filled", {}},
        {"thunderbolt-symbolic", {"thunderbolt-symbolic", "power-profile-performance-symbolic"}},
        {"bolt-automatic", {}},
        {"list-add-symbolic", {"list-add-symbolic", "list-add"}},
        {"circle-minus-filled", {}},
        {"edit-find-symbolic", {"edit-find-symbolic", "system-search-symbolic", "edit-find"}},
        {"emblem-ok-symbolic", {"emblem-ok-symbolic", "object-select-symbolic", "emblem-default"}},
        {"preferences-system-notifications-symbolic",
         {"preferences-system-notifications-symbolic", "notification-symbolic"}},
        {"network-wireless-symbolic", {"network-wireless-symbolic", "network-wireless"}},
        {"audio-volume-high-symbolic", {"audio-volume-high-symbolic", "audio-volume-high"}},
        {"battery-level-70-symbolic", {"battery-level-70-symbolic", "battery-good-symbolic", "battery-good"}},
        {"application-x-executable-symbolic",
         {"application-x-executable-symbolic", "application-x-executable"}},
        {"focus-windows-symbolic", {"focus-windows-symbolic", "window-new-symbolic", "window-new"}},
        {"ac-adapter-symbolic", {"ac-adapter-symbolic", "ac-adapter"}},
        {"video-display-symbolic", {"video-display-symbolic", "video-display"}},
        {"folder-download-symbolic", {"folder-download-symbolic", "go-down-symbolic", "go-down"}},
        {"cpu-symbolic",
         {"cpu-symbolic"}}, // else the drawn chip: "computer" is a monitor, the display rule's look
        {"x-office-calendar-symbolic", {"x-office-calendar-symbolic", "alarm-symbolic", "x-office-calendar"}},
        {"security-high-symbolic", {"security-high-symbolic", "security-high"}},
        {"dialog-information-symbolic", {"dialog-information-symbolic", "dialog-information"}},
    };
    return names;
}

// Our own glyphs, drawn in a 24 × 24 box with a 2-unit line, round ends.
using Glyph = std::function<void(QPainter&)>;

// The line colour is read from the brush, which drawGlyph() sets to the symbol's colour. A glyph
// must therefore call this before it sets Qt::NoBrush; afterwards the brush has lost that colour.
QPen line(QPainter& p) {
    return QPen(p.brush().color(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The mark is widened to a 2.2-unit outline and taken out of the disc as geometry, so what is left
// is one path with a real hole. Nothing is painted into the hole, and no composition mode is
// needed. The mark may have several subpaths, as the cross has.
void filledCircleWithMark(QPainter& p, const std::function<void(QPainterPath&)>& mark) {
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10, 10);
    QPainterPath cut;
    mark(cut);
    QPainterPathStroker stroker;
    stroker.setWidth(2.2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    p.fillPath(disc.subtracted(stroker.createStroke(cut)), p.brush());
}

// Each point is scaled about (0, 0) and then moved by origin, so the origin itself is not scaled.
// With 0.85 and (-1, 0) the top point (13.5, 2) lands at (10.475, 1.7).
QPainterPath boltPath(double scale, QPointF origin) {
    QPainterPath b;
    const QPointF pts[] = {{13.5, 2}, {5, 13.5}, {11, 13.5}, {9.5, 22}, {19, 9.5}, {12.8, 9.5}, {13.5, 2}};
    b.moveTo(origin + pts[0] * scale);
    // The seventh point repeats the first, which brings the outline back to its start. A change to
    // the number of points has to change this bound too.
    for (int i = 1; i < 7; ++i)
        b.lineTo(origin + pts[i] * scale);
    b.closeSubpath();
    return b;
}

// Each glyph starts from the state drawGlyph() sets up: the brush in the symbol's colour, no pen,
// and 24 units to a side. It may change the painter freely, since drawGlyph() restores it. A new
// glyph also needs an entry in table() to appear in knownNames().
const QHash<QString, Glyph>& glyphs() {
    static const QHash<QString, Glyph> drawn{
        {"circle-outline",
         [](QPainter& p) {
             p.setPen(line(p));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 9, 9);
         }},
        {"infinity",
         [](QPainter& p) {
             QPainterPath path;
             path.moveTo(12, 12);
             // The four curves run through the centre twice. The handles on both sides of each
             // joint lie on one line, such as (21, 7.5) and (21, 16.5) around (21, 12), so the
             // line bends without a kink.
             path.cubicTo(15, 7.5, 21, 7.5, 21, 12);
             path.cubicTo(21, 16.5, 15, 16.5, 12, 12);
             path.cubicTo(9, 7.5, 3, 7.5, 3, 12);
             path.cubicTo(3, 16.5, 9, 16.5, 12, 12);
             p.setPen(line(p));
             p.setBrush(Qt::NoBrush);
             p.drawPath(path);
         }},
        {"list-add-symbolic",
         [](QPainter& p) {
             p.setPen(line(p));
             p.drawLine(QPointF(12, 5), QPointF(12, 19));
             p.drawLine(QPointF(5, 12), QPointF(19, 12));
         }},
        {"go-next-symbolic",
         [](QPainter& p) {
             p.setPen(line(p));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF{{QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}});
         }},
        {"emblem-ok-symbolic",
         [](QPainter& p) {
             filledCircleWithMark(p, [](QPainterPath& m) {
                 m.moveTo(7.5, 12.5);
                 m.lineTo(10.8, 15.6);
                 m.lineTo(16.5, 8.8);
             });
         }},
        {"circle-cross-filled",
         [](QPainter& p) {
             filledCircleWithMark(p, [](QPainterPath& m) {
                 m.moveTo(8.5, 8.5);
                 m.lineTo(15.5, 15.5);
                 m.moveTo(15.5, 8.5);
                 m.lineTo(8.5, 15.5);
             });
         }},
        {"circle-minus-filled",
         [](QPainter& p) {
             filledCircleWithMark(p, [](QPainterPath& m) {
                 m.moveTo(7.5, 12);
                 m.lineTo(16.5, 12);
             });
         }},
        {"system-shutdown-symbolic",
         [](QPainter& p) {
             p.setPen(line(p));
             p.setBrush(Qt::NoBrush);
             // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock.
             // From 120° over 300° the arc ends at 420°, which is 60°, and so leaves a 60° gap
             // centred on the top for the upright bar.
             p.drawArc(QRectF(4, 4.5, 16, 16), 120 * 16, 300 * 16);
             p.drawLine(QPointF(12, 3), QPointF(12, 11));
         }},
        {"thunderbolt-symbolic", [](QPainter& p) { p.fillPath(boltPath(1, {}), p.brush()); }},
        {"cpu-symbolic",
         [](QPainter& p) {
             p.setPen(line(p));
             p.setBrush(Qt::NoBrush);
             // With its 2-unit line the body reaches from 5 to 19, which is where the pins below
             // begin and end.
             p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
             p.drawRect(QRectF(10, 10, 4, 4));
             for (double at : {9.0, 12.0, 15.0}) { // three pins on each side of the chip
                 p.drawLine(QPointF(at, 2.5), QPointF(at, 5));
                 p.drawLine(QPointF(at, 19), QPointF(at, 21.5));
                 p.drawLine(QPointF(2.5, at), QPointF(5, at));
                 p.drawLine(QPointF(19, at), QPointF(21.5, at));
             }
         }},
        {"bolt-automatic",
         [](QPainter& p) {
             // Smaller and one unit further left, the bolt's right point moves from (19, 9.5) to
             // (15.15, 8.075). That frees the lower right corner for the badge, which covers 12.5
             // to 23.5 both ways.
             p.fillPath(boltPath(0.85, {-1, 0}), p.brush());
             QPainterPath badge;
             badge.addEllipse(QPointF(18, 18), 5.5, 5.5);
             p.fillPath(badge, p.brush());
             QFont f = p.font();
             f.setPixelSize(8);
             f.setBold(true);
             p.setFont(f);
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             p.drawText(QRectF(12.5, 12.5, 11, 11), Qt::AlignCenter, QStringLiteral("A"));
         }},
        {"power-profile-power-saver-symbolic",
         [](QPainter& p) {
             QPainterPath leaf;
             leaf.moveTo(5, 19);
             leaf.cubicTo(4, 9, 10, 4, 20, 4);
             leaf.cubicTo(20, 14, 15, 20, 5, 19);
             p.fillPath(leaf, p.brush());
             p.setPen(QPen(Qt::transparent, 1.6, Qt::SolidLine, Qt::RoundCap));
             // Clear empties whatever the line covers, whatever the pen's colour, so the vein
             // becomes a gap in the leaf. This needs a target holding nothing but the glyph, which
             // DrawnSymbolEngine::paint() provides.
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             p.drawLine(QPointF(6.5, 17.5), QPointF(15, 9));
         }},
    };
    return drawn;
}

// Maps the 24-unit box onto rect, so a rect of 48 × 48 doubles everything, line widths included.
// The save and restore keep a glyph's pen, font and composition mode from reaching later drawing.
void drawGlyph(QPainter& p, const QString& name, const QRectF& rect, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    p.scale(rect.width() / 24.0, rect.height() / 24.0);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    if (auto it = glyphs().find(name); it != glyphs().end()) {
        it.value()(p);
    } else {
        p.drawEllipse(QPointF(12, 12), 5, 5); // a neutral dot keeps the layout when nothing else exists
    }
    p.restore();
}

class DrawnSymbolEngine : public QIconEngine {
  public:
    explicit DrawnSymbolEngine(QString name) : name(std::move(name)) {}
    // The glyph takes the colour of the painter's pen, so a caller tints it by setting the pen
    // first. Without a usable colour it is black. Disabled multiplies the alpha by 0.4, so a
    // half-transparent pen gives 0.2.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor colour = painter->pen().color();
        if (!colour.isValid() || colour == Qt::transparent) colour = Qt::black;
        if (mode == QIcon::Disabled) colour.setAlphaF(colour.alphaF() * 0.4f);
        // Drawn apart and then composed, so the glyph's cut-outs never clear what lies beneath.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The image is measured in device pixels: a 24 × 24 rect at ratio 2 gets 48 × 48. Its own
        // ratio stays 1 while the glyph is drawn and is set only afterwards, or the scale would
        // count twice.
        QImage image(rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawGlyph(p, name, QRectF(QPointF(), QSizeF(image.size())), colour);
        p.end();
        image.setDevicePixelRatio(dpr);
        painter->drawImage(rect, image);
    }
    // A fresh painter has a black pen, so the glyph comes out black here. Symbol::pixmap() is the
    // way to a coloured one.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paint(&p, QRect(QPoint(), size), mode, state);
        p.end();
        return QPixmap::fromImage(image);
    }
    QIconEngine* clone() const override { return new DrawnSymbolEngine(name); }
    QString iconName() override { return name; }

  private:
    QString name;
};

} // namespace

namespace Symbol {

// An unknown name gives an empty list, just as an always-drawn one does, so icon() treats both
// alike.
QStringList themeNames(const QString& symbolName) {
    return table().value(symbolName);
}

// False means that icon() can offer only the neutral dot when the theme has no match.
bool hasDrawnGlyph(const QString& symbolName) {
    return glyphs().contains(symbolName);
}

void prepareIconTheme() {
    // The static's initialiser runs the work once, on the first call; a later change of the theme
    // or its paths is not looked at again.
    static const bool prepared = [] {
        QStringList paths = QIcon::themeSearchPaths();
        bool hasAdwaita = false;
        for (const QString& data : XdgBaseDirectories::dataLocations()) {
            const QString dir = data + QStringLiteral("/icons");
            // New folders go after the existing ones, which keep their precedence, and a folder
            // already listed is not added twice.
            if (QFileInfo(dir).isDir() && !paths.contains(dir)) paths << dir;
            hasAdwaita = hasAdwaita || QFileInfo::exists(dir + QStringLiteral("/Adwaita/index.theme"));
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
        const QString fallback = QIcon::fallbackThemeName();
        // Adwaita replaces only an unset or hicolor fallback; one chosen by the desktop stays.
        if (hasAdwaita && (fallback.isEmpty() || fallback == QLatin1String("hicolor")))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)prepared;
}

// The search paths must be ready before the first lookup, hence the call at the top. For
// "thunderbolt-symbolic" a theme with only "power-profile-performance-symbolic" supplies that one.
// The choice is made at the time of the call: a drawn icon stays drawn if the theme changes later.
// QIcon takes ownership of the engine.
QIcon icon(const QString& symbolName) {
    prepareIconTheme();
    for (const QString& name : themeNames(symbolName))
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return QIcon(new DrawnSymbolEngine(symbolName));
}

QPixmap pixmap(const QString& symbolName, int size, const QColor& colour, qreal dpr) {
    // Rounded up to whole pixels: size 15 at ratio 1.25 is 18.75 and becomes 19. All drawing below
    // is in these pixels, and the ratio is attached only to the finished pixmap.
    const QSize pixels(qCeil(size * dpr), qCeil(size * dpr));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon ic = icon(symbolName);
    ic.paint(&p, QRect(QPoint(), pixels));
    // Symbols are monochrome: keep the shape, take the colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the colour by the alpha already there: clear pixels stay clear, and a
    // half-covered edge pixel under a half-transparent colour ends at a quarter.
    p.fillRect(image.rect(), colour);
    p.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(dpr);
    return result;
}

const QStringList& knownNames() {
    // Sorted because the hash gives its keys in no fixed order.
    static const QStringList names = [] {
        QStringList n = table().keys();
        n.sort();
        return n;
    }();
    return names;
}

} // namespace Symbol
