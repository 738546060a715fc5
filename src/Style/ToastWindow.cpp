// SPDX-License-Identifier: MIT
#include "Style/ToastWindow.h"

ToastWindow::ToastWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                          Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint) {
    // Bypassing the window manager is what keeps it out of window cycling, above full-screen windows and
    // on every workspace on X11; the other flags carry the same wishes to Wayland compositors.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}
