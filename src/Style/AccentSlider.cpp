// SPDX-License-Identifier: MIT
#include "Style/AccentSlider.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QEvent>

// Overwrites the Highlight colour of the slider's own palette with the theme accent, once at
// construction and again on each palette change, so that a switch between light and dark is
// followed.
AccentSlider::AccentSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    tint();
}

void AccentSlider::changeEvent(QEvent* event) {
    QSlider::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) tint();
}

void AccentSlider::tint() {
    const QColor accent = Theme::accent(Environment::of(this).appearance);
    QPalette pal = palette();
    if (pal.color(QPalette::Active, QPalette::Highlight) == accent &&
        pal.color(QPalette::Inactive, QPalette::Highlight) == accent)
        return; // also ends the palette change this sets off
    // The Disabled group is left alone, so a disabled slider keeps the highlight it had.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Highlight, accent);
    setPalette(pal);
}
