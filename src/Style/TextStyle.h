// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <optional>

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
