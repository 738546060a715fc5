// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Whether the windowing system Qt is about to pick is reachable, asked before the application object
// exists: without a display Qt aborts with a message about reinstalling, which helps nobody.
namespace GraphicalSession {

inline constexpr const char* missingMessage =
    "Vellmora needs a graphical session; no X11 or Wayland display found";

// The platforms come from "-platform NAME" among the arguments (the last one counts, as in Qt), else
// QT_QPA_PLATFORM (a ';' list Qt tries in order), else X11 and Wayland. X11 needs DISPLAY and Wayland
// WAYLAND_DISPLAY; any other platform (offscreen, for tests and tools) needs no display.
bool isAvailable(const QProcessEnvironment& environment, const QStringList& arguments);

// A Wayland session (WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland): an X display there is XWayland's,
// which knows only the X11 clients.
bool isWayland(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// GNOME Shell (XDG_CURRENT_DESKTOP names GNOME, as on Ubuntu's "ubuntu:GNOME").
bool isGnome(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace GraphicalSession
