// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QColor>

class QPainter;

// A borderless button of the popover in the callout font and the secondary style: a pointing hand,
// reached with Tab, as large as what it draws. Subclasses lay out their text and symbol.
class CalloutButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CalloutButton(QWidget* parent);

  protected:
    // The secondary colour, dimmed while the button is held down.
    QColor ink() const;
    // The focus ring around the whole button while it has the focus.
    void paintFocus(QPainter& p, double radius) const;
};
