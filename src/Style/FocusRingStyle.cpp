// SPDX-License-Identifier: MIT
#include "Style/FocusRingStyle.h"

#include "Style/Environment.h"
#include "Style/FocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

// Over the style the application chose (the desktop's, or one named with -style), made anew by its
// name: the application deletes its old style when it takes this one.
FocusRingStyle::FocusRingStyle() : QProxyStyle(QApplication::style()->name()) {}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    if (element != PE_FrameFocusRect) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    // As the base styles do: the ring only once the keyboard has moved the focus.
    if (!(option->state & State_KeyboardFocusChange)) return;
    painter->save();
    paintFocusRing(*painter, QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75), 4,
                   Environment::of(widget).appearance);
    painter->restore();
}
