// SPDX-License-Identifier: MIT
#pragma once

// Whether a compositing manager runs on the application's X display (it owns the _NET_WM_CM_S<n>
// selection of the default screen). Without one, translucent window pixels show black.
namespace X11Compositor {
// True without an X11 connection: elsewhere (Wayland) the display server composites itself.
bool isRunning();
} // namespace X11Compositor
