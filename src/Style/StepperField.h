// SPDX-License-Identifier: MIT
#pragma once

#include <QSpinBox>
#include <optional>

// A numeric stepper that also takes a typed number: a typed value lands on the nearest step inside the
// range (a number past the range is clamped rather than refused), while a value set by the program is
// shown as it is.
class StepperField : public QSpinBox {
    Q_OBJECT
  public:
    explicit StepperField(QWidget* parent = nullptr);

    // The nearest step of the range to value.
    int snapped(int value) const;
    // Takes in what was typed into any field within and not yet committed, before an action reads the
    // fields' values (Return may belong to the window, and a click may leave the focus where it is).
    static void commitTyped(QWidget* within);

  protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    int valueFromText(const QString& text) const override;

  private:
    std::optional<int> typedNumber(const QString& text) const;
};
