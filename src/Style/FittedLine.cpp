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
