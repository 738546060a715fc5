// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// The global keyboard shortcut: a physical key, named by its Linux evdev code (KEY_W is 17; the key
// keeps its place whatever the layout), and Qt's Ctrl, Alt, Shift and Meta (Super) modifiers.
// Text form: the modifiers, then the kernel's name of the key: "Ctrl+Alt+Super+KEY_W".
struct Shortcut {
    static constexpr Qt::KeyboardModifiers modifierMask{Qt::ControlModifier | Qt::AltModifier |
                                                        Qt::ShiftModifier | Qt::MetaModifier};

    quint32 key = 0;
    Qt::KeyboardModifiers modifiers;

    // Modifiers other than the four are dropped.
    Shortcut(quint32 key, Qt::KeyboardModifiers modifiers) : key(key), modifiers(modifiers & modifierMask) {}

    // Reads the text form, and the "<position>:<bits>" form that files from before it still hold.
    static std::optional<Shortcut> fromRawValue(const QString& text);
    QString rawValue() const;

    bool operator==(const Shortcut& other) const { return key == other.key && modifiers == other.modifiers; }

    // One text per key cap: the modifiers as Ctrl, Alt, Shift, Super, then the key's name. Main thread only.
    QStringList displayKeys() const;

    // The key-cap text of a key: its special name, else what it types on the current layout in capitals,
    // else "#" and the code. Main thread only.
    static QString keyName(quint32 key);
    // What the key types with no modifier on the current keyboard layout. Main thread only.
    static std::optional<QString> layoutCharacter(quint32 key);
};

inline size_t qHash(const Shortcut& shortcut, size_t seed = 0) {
    return qHashMulti(seed, shortcut.key, shortcut.modifiers.toInt());
}
