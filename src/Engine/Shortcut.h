// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// The global keyboard shortcut: a layout-independent key code (the key in the W position of an ANSI
// keyboard is 13) and up to four modifier bits. Text form: "<keyCode>:<modifierBits>", e.g. "13:1835008".
struct Shortcut {
    static constexpr quint64 shift = 0x20000;
    static constexpr quint64 control = 0x40000;
    static constexpr quint64 option = 0x80000;
    static constexpr quint64 command = 0x100000;
    static constexpr quint64 modifierMask = 0x1E0000;

    quint16 keyCode = 0;
    quint64 modifierBits = 0;

    // Bits outside the four modifiers are dropped.
    Shortcut(quint16 keyCode, quint64 modifierBits)
        : keyCode(keyCode), modifierBits(modifierBits & modifierMask) {}

    static std::optional<Shortcut> fromRawValue(const QString& text);
    QString rawValue() const;

    bool operator==(const Shortcut&) const = default;

    // The modifier mask of a hot-key registration: Command 0x100, Shift 0x200, Option 0x800, Control 0x1000.
    quint32 carbonModifiers() const;

    // One text per key cap: the modifiers as Ctrl, Alt, Shift, Super, then the key's name. Main thread only.
    QStringList displayKeys() const;

    static const QHash<quint16, QString>& specialKeyNames();
    static const QSet<quint16>& functionKeyCodes();

    // The key-cap text of a key: its special name, else what it types on the current layout in capitals,
    // else "#" and the code. Main thread only.
    static QString keyName(quint16 keyCode);
    // What the key types with no modifier on the current keyboard layout. Main thread only.
    static std::optional<QString> layoutCharacter(quint16 keyCode);
};

inline size_t qHash(const Shortcut& shortcut, size_t seed = 0) {
    return qHash(shortcut.rawValue(), seed);
}
