// SPDX-License-Identifier: MIT
#pragma once

#include "Style/PopupWindow.h"

// The popup that hosts the popover's view and says once when it has gone, however it was closed.
class PopoverWindow : public PopupWindow {
    Q_OBJECT
  public:
    explicit PopoverWindow(QWidget* content);

  signals:
    void closed();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    bool told = false;
};
