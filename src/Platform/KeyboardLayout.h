// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What a key types on the current keyboard layout, asked of the X server through xkbcommon-x11; without
// an X display, in a Wayland session, of the layout the system is set to, as localed tells it.
// Main thread only.
class KeyboardLayout {
  public:
    // The text of the key with no modifier held, in the layout group now in effect; none outside X11 and
    // Wayland sessions, or when the key types nothing.
    static std::optional<QString> character(quint32 xKeycode);
    // The same on a named xkb layout ("fr", "de" …; empty for the default) and variant.
    static std::optional<QString> character(quint32 xKeycode, const QString& layout, const QString& variant);
    // Asks localed for the system's layout, once, without waiting for it: until it answers, and when it
    // cannot, the default layout names the keys in a Wayland session. The first question there asks too.
    static void readSystemLayout();
    // Whether localed's answer, or its failure to give one, is in.
    static bool hasSystemLayout();
};
