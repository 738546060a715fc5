// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

// One line of text that shrinks down to minimumScale of its font before it is elided to width.
struct FittedLine {
    QFont font;
    QString text;
};
FittedLine fitLine(const QString& text, const QFont& font, double width, double minimumScale);
