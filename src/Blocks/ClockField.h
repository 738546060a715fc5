// SPDX-License-Identifier: MIT
#pragma once

#include <QTimeEdit>

// A time of day to type or step: hour and minute in the locale's 12- or 24-hour form. Focus, by a click
// or the keyboard, selects the hour, so typed digits ("2130") replace the time from the first one on.
class ClockField : public QTimeEdit {
    Q_OBJECT
  public:
    explicit ClockField(QTime time, QWidget* parent = nullptr);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void selectHour();
};
