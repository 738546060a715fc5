// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <optional>

// The fixed table from the stored, layout-independent key codes (the key positions of an ANSI keyboard,
// W = 13) to Linux evdev key codes. X keycodes are evdev codes plus 8.
class PhysicalKeyTable {
  public:
    static std::optional<quint32> evdevCode(quint16 keyCode);
    static std::optional<quint32> xKeycode(quint16 keyCode);
    // The way back, for key events that carry an X keycode.
    static std::optional<quint16> keyCode(quint32 xKeycode);

    static constexpr quint32 xOffset = 8;
};
