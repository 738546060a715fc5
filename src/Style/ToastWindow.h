// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A floating, frameless, translucent window that never takes focus or activates the application, lets
// clicks pass through to what lies beneath, stays above other windows (also full-screen ones) and is
// shown on every workspace. show() never activates it, even while the application is in the background;
// closing it only hides it, and the window is kept for reuse.
class ToastWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ToastWindow(QWidget* parent = nullptr);
};
