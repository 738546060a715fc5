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
    selectOnPress = false;
    // Unless the click was on the minutes or the half of day, whose section it then selects.
    if (currentSection() == QDateTimeEdit::HourSection || currentSection() == QDateTimeEdit::NoSection)
        selectHour();
    else
        setSelectedSection(currentSection());
}

void ClockField::changeEvent(QEvent* event) {
    QTimeEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) setDisplayFormat(clockTimeFormat(locale()));
}
