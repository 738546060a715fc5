// SPDX-License-Identifier: MIT
#include "Style/TextStyle.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// Turns a text style and its options into a ready QFont. metrics() is the one table of sizes and
// weights, read by both textPointSize() and textFont(). The latter starts from the desktop's
// general font, puts the wanted families that are installed ahead of its own, then sets size and
// weight.
struct StyleMetrics {
    double size;
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle style) {
    switch (style) {
    case TextStyle::title:
        return {22, QFont::Normal};
    case TextStyle::title2:
        return {17, QFont::Normal};
    case TextStyle::title3:
        return {15, QFont::Normal};
    case TextStyle::headline:
        return {13, QFont::Bold};
    case TextStyle::subheadline:
        return {11, QFont::Normal};
    case TextStyle::body:
        return {13, QFont::Normal};
    case TextStyle::callout:
        return {12, QFont::Normal};
    case TextStyle::caption:
        return {10, QFont::Normal};
    case TextStyle::caption2:
        return {10, QFont::Normal};
    case TextStyle::footnote:
        return {10, QFont::Normal};
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer; it gets the
    // body metrics.
    return {13, QFont::Normal};
}

// Families whose figures are tabular by default (the font engine here cannot switch figure styles).
const QStringList& tabularFamilies() {
    static const QStringList families{QStringLiteral("Cantarell"), QStringLiteral("Noto Sans"),
                                      QStringLiteral("DejaVu Sans")};
    return families;
}

const QStringList& roundedFamilies() {
    static const QStringList families{QStringLiteral("Nunito"), QStringLiteral("Varela Round"),
                                      QStringLiteral("M PLUS Rounded 1c"), QStringLiteral("Comfortaa")};
    return families;
}

// Keeps the order of the wanted list, so its first installed family is the preferred one.
QStringList installed(const QStringList& wanted) {
    // Read once, on the first call, so a font installed while the application runs is not noticed.
    static const QStringList all = QFontDatabase::families();
    QStringList found;
    for (const QString& f : wanted)
        if (all.contains(f, Qt::CaseInsensitive)) found << f;
    return found;
}

} // namespace

double textPointSize(TextStyle style) {
    return metrics(style).size;
}

QFont textFont(TextStyle style, const FontOptions& options) {
    const StyleMetrics m = metrics(style);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families;
    // With both options set, the rounded families come before the tabular ones and win for the
    // glyphs they have.
    if (options.rounded) families << installed(roundedFamilies());
    if (options.monospacedDigits) families << installed(tabularFamilies());
    // The system family goes last as the fallback; with nothing to add, the system font keeps its
    // own family setup.
    if (!families.isEmpty()) font.setFamilies(families + QStringList{font.family()});
    font.setPixelSize(qRound(m.size));
    font.setWeight(options.weight.value_or(m.weight));
    return font;
}
