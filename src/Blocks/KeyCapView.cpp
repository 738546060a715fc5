// SPDX-License-Identifier: MIT
#include "Blocks/KeyCapView.h"

#include "Style/Environment.h"
#include "Style/FittedLine.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// Draws a shortcut as a row of key caps of one height and gives the row a single spoken name. The
// constructor takes the key texts and derives the accessible name and the tooltip from them once.
// Layout and painting both measure a cap with capWidth(), so the size the row asks for matches
// what is drawn, and capText() supplies the text that fits inside that cap.
constexpr double capSide = 18;
constexpr double capSpacing = 3;
constexpr double widePadding = 5;
constexpr double capRadius = 5;
constexpr double widestCap = 96; // a long key name ("Brightness Down" in German) is shortened

} // namespace

KeyCapView::KeyCapView(QStringList keys, QWidget* parent) : QWidget(parent), capTexts(std::move(keys)) {
    setAccessibleName(spokenLabel(capTexts));
    // The tooltip spells out the whole shortcut, and is set only if some cap had to be shortened.
    for (const QString& key : capTexts)
        if (capText(key) != key) setToolTip(spokenLabel(capTexts));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The caps are words already, except the arrows.
QString KeyCapView::spokenName(const QString& cap) {
    static const QHash<QString, QString> names{
        {QStringLiteral("↑"), QStringLiteral("Up Arrow")},
        {QStringLiteral("↓"), QStringLiteral("Down Arrow")},
        {QStringLiteral("←"), QStringLiteral("Left Arrow")},
        {QStringLiteral("→"), QStringLiteral("Right Arrow")},
    };
    // Any other text stands for itself, so Ctrl and ↑ are spoken as Ctrl+Up Arrow.
    return names.value(cap, cap);
}

// Written as the desktop writes shortcuts: Ctrl+Alt+Super+W.
QString KeyCapView::spokenLabel(const QStringList& keys) {
    QStringList words;
    for (const QString& key : keys)
        words << spokenName(key);
    return words.join(QLatin1Char('+'));
}

QFont KeyCapView::capFont() {
    QFont font = textFont(TextStyle::caption, {QFont::DemiBold, true});
    font.setPixelSize(11);
    return font;
}

// Texts of two or more characters get 5 on each side: one 30.2 wide takes 31 + 10 = 41. A narrow
// single glyph keeps the square 18, and 96 is the ceiling.
double KeyCapView::capWidth(const QString& text) {
    const double padding = text.size() >= 2 ? 2 * widePadding : 0;
    return std::min(widestCap,
                    std::max(capSide, std::ceil(QFontMetricsF(capFont()).horizontalAdvance(text)) + padding));
}

QString KeyCapView::capText(const QString& key) {
    const double padding = key.size() >= 2 ? 2 * widePadding : 0;
    // The padding matches capWidth(), which leaves 96 − 10 = 86 for a longer text.
    return fitLine(key, capFont(), widestCap - padding, 1.0).text;
}

QSize KeyCapView::sizeHint() const {
    double width = 0;
    for (const QString& key : capTexts)
        width += capWidth(key);
    // The max keeps an empty row at 0 instead of −3; two caps of 18 ask for 39.
    width += capSpacing * std::max<qsizetype>(0, capTexts.size() - 1);
    return {int(std::ceil(width)), int(capSide)};
}

void KeyCapView::paintEvent(QPaintEvent*) {
    const QColor primary = Theme::primary(Environment::of(this).appearance);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(capFont());
    const double top = (height() - capSide) / 2;
    double x = 0;
    for (const QString& key : capTexts) {
        const QRectF cap(x, top, capWidth(key), capSide);
        QPainterPath shape;
        shape.addRoundedRect(cap, capRadius, capRadius);
        p.fillPath(shape, Theme::withOpacity(primary, 0.07));
        QPainterPath edge;
        // The pen of 0.5 straddles its path, so an inset of 0.25 keeps the stroke inside the cap.
        edge.addRoundedRect(cap.adjusted(0.25, 0.25, -0.25, -0.25), capRadius - 0.25, capRadius - 0.25);
        p.setPen(QPen(Theme::withOpacity(primary, 0.2), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(edge);
        p.setPen(primary);
        p.drawText(cap, Qt::AlignCenter, capText(key));
        x += cap.width() + capSpacing;
    }
}
