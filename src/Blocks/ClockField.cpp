// SPDX-License-Identifier: MIT
#include "Blocks/ClockField.h"

#include "Engine/TimeOfDay.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

ClockField::ClockField(QTime time, QWidget* parent) : QTimeEdit(time, parent) {
    setDisplayFormat(clockTimeFormat(locale()));
}

void ClockField::selectHour() {
    setCurrentSection(QDateTimeEdit::HourSection);
    setSelectedSection(QDateTimeEdit::HourSection);
}

void ClockField::focusInEvent(QFocusEvent* event) {
    QTimeEdit::focusInEvent(event);
    // A click places the cursor after the focus arrives; the press that follows selects the hour.
    selectOnPress = event->reason() == Qt::MouseFocusReason;
    if (!selectOnPress) selectHour();
}

void ClockField::mousePressEvent(QMouseEvent* event) {
    QTimeEdit::mousePressEvent(event);
    if (!selectOnPress) return;
    // Wherever the focusing click lands; a click into the focused field places the cursor as usual.
    selectOnPress = false;
    selectHour();
}

void ClockField::changeEvent(QEvent* event) {
    QTimeEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) setDisplayFormat(clockTimeFormat(locale()));
}
