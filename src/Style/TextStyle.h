// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QFontMetricsF;

// The text styles the views name, sized in points (logical pixels here).
enum class TextStyle {
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    caption,
    caption2,
    footnote
};

struct FontOptions {
    std::optional<QFont::Weight> weight; // absent: the style's own weight
    bool rounded = false;                // the rounded design, where a rounded family is installed
    bool monospacedDigits = false;       // tabular figures, so counting numbers do not shift
};

QFont textFont(TextStyle style, const FontOptions& options = {});
double textPointSize(TextStyle style);

// One line of text that shrinks down to minimumScale of its font before it is elided to width.
struct FittedLine {
    QFont font;
    QString text;
};
FittedLine fitLine(const QString& text, const QFont& font, double width, double minimumScale);
