// SPDX-License-Identifier: MIT
#include "Platform/PhysicalKeyTable.h"

#include <linux/input-event-codes.h>

#include <QHash>

namespace {
// One row ties a key's three identities together. The lookups by code, name and old number are all
// built from these rows, so a new key needs only a new row, except that isFunctionKey() tests code
// ranges of its own.
struct Key {
    quint16 oldPosition; // the number files written before evdev codes gave the key
    quint32 evdev;
    const char* name;
};

// clang-format off
#define K(position, key) {position, KEY_##key, "KEY_" #key}
// K(0x0D, W) expands to {0x0D, KEY_W, "KEY_W"}, so code and name cannot drift apart. Keep
// positions and codes unique: QHash::insert replaces the value of an equal key, so a later
// duplicate row would silently win.
constexpr Key keys[] = {
    // Letters
    K(0x00, A), K(0x0B, B), K(0x08, C), K(0x02, D), K(0x0E, E), K(0x03, F), K(0x05, G),
    K(0x04, H), K(0x22, I), K(0x26, J), K(0x28, K), K(0x25, L), K(0x2E, M), K(0x2D, N),
    K(0x1F, O), K(0x23, P), K(0x0C, Q), K(0x0F, R), K(0x01, S), K(0x11, T), K(0x20, U),
    K(0x09, V), K(0x0D, W), K(0x07, X), K(0x10, Y), K(0x06, Z),
    // Digits
    K(0x12, 1), K(0x13, 2), K(0x14, 3), K(0x15, 4), K(0x17, 5), K(0x16, 6), K(0x1A, 7),
    K(0x1C, 8), K(0x19, 9), K(0x1D, 0),
    // Punctuation
    K(0x18, EQUAL), K(0x1B, MINUS), K(0x1E, RIGHTBRACE), K(0x21, LEFTBRACE), K(0x27, APOSTROPHE),
    K(0x29, SEMICOLON), K(0x2A, BACKSLASH), K(0x2B, COMMA), K(0x2C, SLASH), K(0x2F, DOT),
    K(0x32, GRAVE), K(0x0A, 102ND),
    // Editing and navigation
    K(0x24, ENTER), K(0x30, TAB), K(0x31, SPACE), K(0x33, BACKSPACE), K(0x35, ESC),
    K(0x75, DELETE), K(0x72, INSERT), K(0x73, HOME), K(0x77, END), K(0x74, PAGEUP),
    K(0x79, PAGEDOWN), K(0x7B, LEFT), K(0x7C, RIGHT), K(0x7D, DOWN), K(0x7E, UP),
    // Modifiers
    K(0x37, LEFTMETA), K(0x36, RIGHTMETA), K(0x38, LEFTSHIFT), K(0x3C, RIGHTSHIFT),
    K(0x3A, LEFTALT), K(0x3D, RIGHTALT), K(0x3B, LEFTCTRL), K(0x3E, RIGHTCTRL),
    K(0x39, CAPSLOCK),
    // Function keys
    K(0x7A, F1), K(0x78, F2), K(0x63, F3), K(0x76, F4), K(0x60, F5), K(0x61, F6),
    K(0x62, F7), K(0x64, F8), K(0x65, F9), K(0x6D, F10), K(0x67, F11), K(0x6F, F12),
    K(0x69, F13), K(0x6B, F14), K(0x71, F15), K(0x6A, F16), K(0x40, F17), K(0x4F, F18),
    K(0x50, F19), K(0x5A, F20),
    // Keypad
    K(0x52, KP0), K(0x53, KP1), K(0x54, KP2), K(0x55, KP3), K(0x56, KP4), K(0x57, KP5),
    K(0x58, KP6), K(0x59, KP7), K(0x5B, KP8), K(0x5C, KP9), K(0x41, KPDOT),
    K(0x43, KPASTERISK), K(0x45, KPPLUS), K(0x4B, KPSLASH), K(0x4E, KPMINUS),
    K(0x4C, KPENTER), K(0x51, KPEQUAL), K(0x47, NUMLOCK), K(0x5F, KPJPCOMMA),
    // Media and language keys
    K(0x48, VOLUMEUP), K(0x49, VOLUMEDOWN), K(0x4A, MUTE), K(0x5D, YEN), K(0x5E, RO),
    K(0x66, HANJA), K(0x68, HANGEUL),
};
// clang-format on
#undef K

// Builds the map on the first call and returns that same object afterwards. Each lambda has its
// own type, so each caller below gets its own instantiation and its own static map.
template <typename Map, typename Fill> const Map& index(Fill fill) {
    static const Map map = [&] {
        Map m;
        for (const Key& k : keys)
            fill(m, k);
        return m;
    }();
    return map;
}

// The values point into keys, whose static storage keeps them valid.
const QHash<quint32, const Key*>& byEvdev() {
    return index<QHash<quint32, const Key*>>([](auto& m, const Key& k) { m.insert(k.evdev, &k); });
}

const QHash<QString, quint32>& byName() {
    return index<QHash<QString, quint32>>(
        [](auto& m, const Key& k) { m.insert(QString::fromLatin1(k.name), k.evdev); });
}

const QHash<quint16, quint32>& byOldPosition() {
    return index<QHash<quint16, quint32>>([](auto& m, const Key& k) { m.insert(k.oldPosition, k.evdev); });
}
} // namespace

std::optional<quint32> PhysicalKeyTable::evdevCode(QStringView name) {
    const auto it = byName().constFind(name.toString());
    // Comparing iterators from two byName() calls works only because both return the same map.
    if (it == byName().constEnd()) return std::nullopt;
    return *it;
}

QString PhysicalKeyTable::name(quint32 evdevCode) {
    const auto it = byEvdev().constFind(evdevCode);
    return it == byEvdev().constEnd() ? QString() : QString::fromLatin1((*it)->name);
}

std::optional<quint32> PhysicalKeyTable::fromXKeycode(quint32 xKeycode) {
    // The size test must come first: the subtraction is unsigned, so keycode 3 would wrap round to
    // 4294967291. Keycode 25 gives 17, KEY_W.
    if (xKeycode < xOffset || !byEvdev().contains(xKeycode - xOffset)) return std::nullopt;
    return xKeycode - xOffset;
}

bool PhysicalKeyTable::isFunctionKey(quint32 evdevCode) {
    // The codes are not contiguous: F1 to F10 are 59 to 68, F11 and F12 are 87 and 88, F13 to F20
    // are 183 to 190. A single range would take in keypad keys such as KEY_KP7 (71).
    return (evdevCode >= KEY_F1 && evdevCode <= KEY_F10) || evdevCode == KEY_F11 || evdevCode == KEY_F12 ||
           (evdevCode >= KEY_F13 && evdevCode <= KEY_F20);
}

// Position 0 is a real key (A), so a miss is reported as nullopt, not as zero.
std::optional<quint32> PhysicalKeyTable::fromOldPosition(quint16 position) {
    const auto it = byOldPosition().constFind(position);
    if (it == byOldPosition().constEnd()) return std::nullopt;
    return *it;
}
