// SPDX-License-Identifier: MIT
#pragma once

#include "Style/PopupWindow.h"

class QScrollArea;

// The popup that hosts the popover's view and says once when it has gone, however it was closed. It is
// as tall as the view asks, up to the room on its screen; beyond that the view scrolls, opened at the
// main button and the duration chips, beside the style's own scroll bar on the popover's ground.
class PopoverWindow : public PopupWindow {
    Q_OBJECT
  public:
    explicit PopoverWindow(QWidget* content);

    QScrollArea* scrollArea() const { return area; }

  signals:
    void closed();

  protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fitRoom() override;

  private:
    QWidget* content = nullptr;
    QScrollArea* area = nullptr;
    bool told = false;
};
