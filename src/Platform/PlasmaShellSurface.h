// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

class QWindow;

// What a window of ours tells KDE Plasma's compositor through its plasma-shell protocol. Without a
// surface of ours to hang from, a Wayland popup is mapped as a window of its own, which Plasma's task bar
// and window switcher would list beside the real windows.
class PlasmaShellSurface {
  public:
    // Keeps the window out of the task bar and the window switcher, creating its native window first.
    // Call it before the window is first shown, so that the task bar never lists it; the mark lasts as
    // long as the window's surface. Unavailable outside a Wayland session or where the compositor offers
    // no plasma shell (any compositor but KWin).
    static Result<void> skipTaskbar(QWindow& window);
};
