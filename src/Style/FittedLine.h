// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QFontMetricsF;

// One line of text that shrinks down to minimumScale of its font before it is elided to width.
struct FittedLine {
    QFont font;
    QString text;
};
FittedLine fitLine(const QString& text, const QFont& font, double width, double minimumScale);

// A line made of a frame around one part that can grow (a name inside "While … is running"): the part is
// elided as little as it must for the whole to fit width, so the frame stays readable; when even the
// frame does not fit, the whole line is elided at its end.
using LineAround = std::function<QString(const QString& part)>;
QString fitAround(const QString& part, const LineAround& compose, const QFontMetricsF& metrics, double width);

// A wrapped text whose last two words stay on one line, so no word sits alone on the last line.
QString keepLastWordsTogether(const QString& text);
