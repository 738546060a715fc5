// SPDX-License-Identifier: MIT
#include "Blocks/ClockField.h"

#include "Engine/TimeOfDay.h"

#include <QEvent>
#include <QFocusEvent>
#include <QTimer>

ClockField::ClockField(QTime time, QWidget* parent) : QTimeEdit(time, parent) {
    setDisplayFormat(clockTimeFormat(locale()));
}

void ClockField::selectHour() {
    setCurrentSection(QDateTimeEdit::HourSection);
    setSelectedSection(QDateTimeEdit::HourSection);
}

void ClockField::focusInEvent(QFocusEvent* event) {
    QTimeEdit::focusInEvent(event);
    // The click that brought the focus then places the cursor in the text; the hour is selected after
    // it, wherever it landed. A click into the focused field places the cursor as usual.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectHour();
    });
}

void ClockField::changeEvent(QEvent* event) {
    QTimeEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) setDisplayFormat(clockTimeFormat(locale()));
}
