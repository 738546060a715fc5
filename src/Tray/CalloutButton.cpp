// SPDX-License-Identifier: MIT
#include "Tray/CalloutButton.h"

#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "Style/Theme.h"

#include <QPainter>

// Gives the popover's buttons their shared behaviour and the pieces a subclass's paintEvent draws
// with. Both ink and paintFocus read the appearance and the button's state when called, so neither
// colour nor focus is stored here.
CalloutButton::CalloutButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor CalloutButton::ink() const {
    const QColor colour = Theme::secondary(Environment::of(this).appearance);
    return isDown() ? Theme::withOpacity(colour, 0.6) : colour;
}

void CalloutButton::paintFocus(QPainter& p, double radius) const {
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius,
                       Environment::of(this).appearance);
}
