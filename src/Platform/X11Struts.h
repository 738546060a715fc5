// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <optional>

// The part of one monitor that no panel reserves, from the struts (_NET_WM_STRUT_PARTIAL, else
// _NET_WM_STRUT) of the windows the window manager lists. _NET_WORKAREA is one rectangle for the whole
// desktop, so a panel along an inner edge of two monitors is missing from it.
namespace X11Struts {

// In the X server's pixels; absent without an X11 display or a window manager's client list.
std::optional<QRect> availableArea(const QRect& monitor);

} // namespace X11Struts
