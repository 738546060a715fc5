// SPDX-License-Identifier: MIT
#include "Blocks/PaneLabel.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QEvent>

PaneLabel::PaneLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
    : PaneLabel(text, textFont(style), secondary, parent) {}

PaneLabel::PaneLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent)
    : QLabel(text, parent), secondary(secondary) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyInk();
}

void PaneLabel::setWrapping(Qt::Alignment alignment) {
    setWordWrap(true);
    setAlignment(alignment);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
}

void PaneLabel::setSecondary(bool value) {
    secondary = value;
    applyInk();
}

void PaneLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The appearance is read from the palette, so a palette change above brings the other ink.
    if (event->type() == QEvent::PaletteChange) applyInk();
}

void PaneLabel::applyInk() {
    const Appearance a = Environment::of(this).appearance;
    const QColor ink = secondary ? Theme::secondary(a) : Theme::labelColor(a);
    if (palette().color(QPalette::WindowText) == ink) return;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ink);
    setPalette(pal);
}

void PaneLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Nested layouts do not always ask a wrapped label for its height at the width it finally gets;
    // holding that height as the minimum keeps every line on screen.
    if (wordWrap()) {
        const int needed = heightForWidth(width());
        if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
    }
}
