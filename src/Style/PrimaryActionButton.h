// SPDX-License-Identifier: MIT
#pragma once

#include "Style/PrimaryActionButtonStyle.h"

#include <QAbstractButton>
#include <QMargins>

class Motion;

// A push button drawn in PrimaryActionButtonStyle. Pressing scales it to 98 % and darkens it slightly,
// with a 0.12 s ease-out keyed on the pressed state alone; the whole capsule is the hit area.
class PrimaryActionButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit PrimaryActionButton(const QString& text, PrimaryActionButtonStyle style = {},
                                 QWidget* parent = nullptr);

    void setButtonStyle(const PrimaryActionButtonStyle& style);
    double pressedAmount() const { return pressed; }
    // The capsule within the widget: the widget keeps a small margin so the capsule's shadow is not cut.
    QRectF capsuleRect() const;
    static QMargins shadowMargins() { return {4, 2, 4, 5}; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;
    // The keyboard focus ring around the capsule, for subclasses that paint the capsule themselves.
    void paintFocus(QPainter& p) const;

  private:
    void pressedChanged(bool down);

    PrimaryActionButtonStyle style;
    Motion* motion;
    double pressed = 0;
};
