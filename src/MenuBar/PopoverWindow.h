// SPDX-License-Identifier: MIT
#pragma once

#include "Style/PopupWindow.h"

#include <functional>

// The popup that hosts the popover's view and says once when it has gone, however it was closed.
class PopoverWindow : public PopupWindow {
  public:
    explicit PopoverWindow(QWidget* content);

    std::function<void()> onClosed;

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    bool told = false;
};
