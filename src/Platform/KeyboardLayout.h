// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What a key types on the current keyboard layout, asked of the X server through xkbcommon-x11.
// Main thread only.
class KeyboardLayout {
  public:
    // The text of the key with no modifier held, in the layout group now in effect; none without an X
    // display or when the key types nothing.
    static std::optional<QString> character(quint32 xKeycode);
};
