// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A frameless popup for transient content (the popover): it closes on Escape and on a click outside,
// and is destroyed when it closes. showBelow() places it under a point, kept on that point's screen.
class PopupWindow : public QWidget {
  public:
    explicit PopupWindow(QWidget* parent = nullptr);

    // Centres the window horizontally under anchor (global coordinates), gap points below it,
    // clamped to the available area of the screen holding anchor.
    void showBelow(const QPoint& anchor, int gap = 6);
    // The frame showBelow() chooses for a window of size on a screen area.
    static QRect placement(const QSize& size, const QPoint& anchor, const QRect& available, int gap);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
