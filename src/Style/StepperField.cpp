// SPDX-License-Identifier: MIT
#include "Style/StepperField.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>

StepperField::StepperField(QWidget* parent) : QSpinBox(parent) {
    setKeyboardTracking(false);
}

int StepperField::snapped(int value) const {
    // In 64 bits: a typed number near the ends of int would overflow on the way to the clamp.
    const qint64 step = std::max(1, singleStep());
    const qint64 steps = std::llround(double(qint64(value) - minimum()) / double(step));
    return int(std::clamp(minimum() + steps * step, qint64(minimum()), qint64(maximum())));
}

std::optional<int> StepperField::typedNumber(const QString& text) const {
    QString digits = text;
    if (!prefix().isEmpty() && digits.startsWith(prefix())) digits.remove(0, prefix().size());
    if (!suffix().isEmpty() && digits.endsWith(suffix())) digits.chop(suffix().size());
    bool ok = false;
    const int number = locale().toInt(digits.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return number;
}

QValidator::State StepperField::validate(QString& text, int& pos) const {
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid) return state;
    // A number past the range may still be typed; fixup clamps it.
    return typedNumber(text) ? QValidator::Intermediate : QValidator::Invalid;
}

void StepperField::fixup(QString& text) const {
    if (const std::optional<int> number = typedNumber(text))
        text = prefix() + textFromValue(snapped(*number)) + suffix();
}

int StepperField::valueFromText(const QString& text) const {
    const int number = QSpinBox::valueFromText(text);
    // The value on show stays as it is, also off the steps (a rule list written elsewhere).
    return number == value() ? number : snapped(number);
}

void StepperField::commitTyped(QWidget* within) {
    for (QAbstractSpinBox* field : within->findChildren<QAbstractSpinBox*>()) {
        const auto* edit = field->findChild<QLineEdit*>();
        if (edit && edit->isModified()) field->interpretText();
    }
}
