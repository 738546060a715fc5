// SPDX-License-Identifier: MIT
#pragma once

#include <QSlider>

// A slider whose filled part is drawn in the accent of its appearance, like the switches and the
// buttons, rather than in the desktop's selection colour.
class AccentSlider : public QSlider {
    Q_OBJECT
  public:
    explicit AccentSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void tint();
};
