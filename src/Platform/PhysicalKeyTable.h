// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// The physical keys a shortcut may use, by Linux's evdev codes (linux/input-event-codes.h): a code names
// a key's place on the keyboard whatever the layout, and its name is the kernel's ("KEY_W" is 17). X
// keycodes are evdev codes plus 8.
class PhysicalKeyTable {
  public:
    static constexpr quint32 xOffset = 8;

    // "KEY_W" → 17; none for a key outside the table.
    static std::optional<quint32> evdevCode(QStringView name);
    // 17 → "KEY_W"; empty for a key outside the table.
    static QString name(quint32 evdevCode);
    // The key of an X keycode (what Qt reports as a key event's native scan code), if in the table.
    static std::optional<quint32> fromXKeycode(quint32 xKeycode);
    static bool isFunctionKey(quint32 evdevCode);

    // Shortcuts stored before they named evdev codes numbered a key by its position on an ANSI keyboard
    // (W was 13); reading such a file maps the old number to the key.
    static std::optional<quint32> fromOldPosition(quint16 position);
};
