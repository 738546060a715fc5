// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A floating, frameless, translucent window that never takes focus or activates the application, lets
// clicks pass through to what lies beneath, stays above other windows (also full-screen ones) and is
// shown on every workspace. Closing it only hides it; the window is kept for reuse.
class NonActivatingPanel : public QWidget {
    Q_OBJECT
  public:
    explicit NonActivatingPanel(QWidget* parent = nullptr);

    // Shows it without activating anything, even while the application is in the background.
    void orderFrontRegardless();
    void orderOut();
};
