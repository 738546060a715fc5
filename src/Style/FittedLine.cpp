// SPDX-License-Identifier: MIT
#include "Style/FittedLine.h"

#include <QFontMetricsF>
#include <algorithm>

// Shrinks the pixel size in proportion to the overflow, then elides what still does not fit: text
// 200 wide in 100 with minimumScale 0.85 drops to 85 percent and is cut.
FittedLine fitLine(const QString& text, const QFont& font, double width, double minimumScale) {
    QFont f = font;
    const double full = QFontMetricsF(font).horizontalAdvance(text);
    if (full > width && full > 0) {
        const double scale = std::max(minimumScale, width / full);
        f.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
    }
    return {f, QFontMetricsF(f).elidedText(text, Qt::ElideRight, width)};
}

QString fitAround(const QString& part, const LineAround& compose, const QFontMetricsF& metrics,
                  double width) {
    const QString whole = compose(part);
    if (metrics.horizontalAdvance(whole) <= width) return whole;
    const QString ellipsis(QChar(0x2026));
    // Kerning across the joins can make the composed line a little wider than its pieces.
    double room = width - metrics.horizontalAdvance(compose(QString()));
    // A part shortened below its first few letters says nothing; the whole line is elided then.
    const double least = metrics.horizontalAdvance(part.left(3) + ellipsis);
    while (room >= least) {
        const QString line = compose(metrics.elidedText(part, Qt::ElideRight, room));
        if (metrics.horizontalAdvance(line) <= width) return line;
        room -= metrics.averageCharWidth();
    }
    return metrics.elidedText(whole, Qt::ElideRight, width);
}

QString keepLastWordsTogether(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype last = trimmed.lastIndexOf(QLatin1Char(' '));
    // A text of two words or fewer, or of several lines, is left as it is; so are two last words too
    // long to share a line of any pane.
    if (last <= 0 || trimmed.contains(QLatin1Char('\n'))) return text;
    const qsizetype before = trimmed.lastIndexOf(QLatin1Char(' '), last - 1);
    constexpr qsizetype longestPair = 28;
    if (before < 0 || trimmed.size() - before - 1 > longestPair) return text;
    QString kept = trimmed;
    kept[last] = QChar(0x00A0);
    return kept;
}
