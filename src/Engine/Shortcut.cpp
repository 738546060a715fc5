// SPDX-License-Identifier: MIT
#include "Engine/Shortcut.h"

#include "Platform/KeyboardLayout.h"
#include "Platform/PhysicalKeyTable.h"

#include <QHash>
#include <linux/input-event-codes.h>

#include <array>
#include <limits>
#include <utility>

namespace {
// In the order of the text form and the key caps.
constexpr std::array<std::pair<Qt::KeyboardModifier, const char*>, 4> modifierNames{{
    {Qt::ControlModifier, "Ctrl"},
    {Qt::AltModifier, "Alt"},
    {Qt::ShiftModifier, "Shift"},
    {Qt::MetaModifier, "Super"},
}};

// An optional sign and one or more ASCII digits, within max; a minus sign passes only with zero.
std::optional<quint64> parseNumber(QStringView piece, quint64 max) {
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-')) {
        negative = piece.front() == u'-';
        piece = piece.mid(1);
    }
    // Reached after the sign is cut off, so a lone "+" or "-" is refused as well as empty text.
    if (piece.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        // Tests before multiplying, so value cannot overflow. With max 65535 and value 6553, digit
        // 5 gives a limit of 6553 and passes, while digit 6 gives 6552 and is refused.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}

// "13:1835008": a key position and modifier bits (Shift 0x20000, Control 0x40000, Alt 0x80000,
// Super 0x100000), as files written before the text form hold it.
std::optional<Shortcut> fromOldForm(const QString& text) {
    // Empty parts are skipped, so stray colons at either end do no harm; what counts is that two
    // non-empty pieces remain.
    const QList<QStringView> pieces = QStringView(text).split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    const auto position = parseNumber(pieces[0], 0xFFFF);
    const auto bits = parseNumber(pieces[1], std::numeric_limits<quint64>::max());
    if (!position || !bits) return std::nullopt;
    // The cast loses nothing, because parseNumber() has already held the position to 0xFFFF.
    const auto key = PhysicalKeyTable::fromOldPosition(quint16(*position));
    if (!key) return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    // For example, 1835008 is 0x1C0000, which is 0x40000 + 0x80000 + 0x100000: Control, Alt and
    // Super without Shift. Other bits are ignored.
    modifiers.setFlag(Qt::ShiftModifier, *bits & 0x20000);
    modifiers.setFlag(Qt::ControlModifier, *bits & 0x40000);
    modifiers.setFlag(Qt::AltModifier, *bits & 0x80000);
    modifiers.setFlag(Qt::MetaModifier, *bits & 0x100000);
    return Shortcut(*key, modifiers);
}

// Case does not matter here, so "ctrl" and "CTRL" both match. An empty name matches nothing, which
// makes fromRawValue() refuse a text with a doubled plus sign.
std::optional<Qt::KeyboardModifier> modifierNamed(QStringView name) {
    for (const auto& [modifier, text] : modifierNames)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return modifier;
    return std::nullopt;
}

const QHash<quint32, QString>& specialKeyNames() {
    static const QHash<quint32, QString> names{
        {KEY_ENTER, QStringLiteral("Enter")},      {KEY_TAB, QStringLiteral("Tab")},
        {KEY_SPACE, QStringLiteral("Space")},      {KEY_BACKSPACE, QStringLiteral("Backspace")},
        {KEY_ESC, QStringLiteral("Esc")},          {KEY_DELETE, QStringLiteral("Delete")},
        {KEY_LEFT, QStringLiteral("\u2190")},      {KEY_RIGHT, QStringLiteral("\u2192")},
        {KEY_DOWN, QStringLiteral("\u2193")},      {KEY_UP, QStringLiteral("\u2191")},
        {KEY_HOME, QStringLiteral("Home")},        {KEY_END, QStringLiteral("End")},
        {KEY_PAGEUP, QStringLiteral("PgUp")},      {KEY_PAGEDOWN, QStringLiteral("PgDn")},
        {KEY_KPENTER, QStringLiteral("KP Enter")}, {KEY_INSERT, QStringLiteral("Insert")},
    };
    return names;
}

// The evdev codes of the function keys lie in three separate runs, so each run counts from its own
// first key: KEY_F12 is KEY_F11 + 1 and gives 1 + 11 = 12. An empty result tells keyName() to try
// the next source.
QString functionKeyName(quint32 key) {
    if (key >= KEY_F1 && key <= KEY_F10) return u'F' + QString::number(key - KEY_F1 + 1);
    if (key == KEY_F11 || key == KEY_F12) return u'F' + QString::number(key - KEY_F11 + 11);
    if (key >= KEY_F13 && key <= KEY_F20) return u'F' + QString::number(key - KEY_F13 + 13);
    return {};
}
} // namespace

std::optional<Shortcut> Shortcut::fromRawValue(const QString& text) {
    // Empty parts are kept, so the list has at least one piece and last() is valid even for empty
    // text.
    const QList<QStringView> pieces = QStringView(text).split(u'+');
    if (text.contains(u':')) return fromOldForm(text);
    // The key is the last piece and everything before it must be a modifier. Trimming allows
    // spaces around the plus signs, as in "Ctrl + KEY_W".
    const auto key = PhysicalKeyTable::evdevCode(pieces.last().trimmed());
    if (!key) return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const auto modifier = modifierNamed(pieces[i].trimmed());
        // An unknown or repeated modifier refuses the whole text rather than being dropped, so
        // "Ctrl+Ctrl+KEY_W" gives no shortcut.
        if (!modifier || modifiers.testFlag(*modifier)) return std::nullopt;
        modifiers |= *modifier;
    }
    return Shortcut(*key, modifiers);
}

// Modifiers come out in the order and spelling of modifierNames, whatever the text they were read
// from: "alt+ctrl+KEY_W" becomes "Ctrl+Alt+KEY_W". The settings store compares this with the
// stored text at creation and rewrites the text when they differ.
QString Shortcut::rawValue() const {
    QStringList parts;
    for (const auto& [modifier, text] : modifierNames)
        if (modifiers.testFlag(modifier)) parts << QLatin1String(text);
    parts << PhysicalKeyTable::name(key);
    return parts.join(u'+');
}

// Same modifier order as rawValue(), but as separate caps, and with the key's readable label in
// place of its table name.
QStringList Shortcut::displayKeys() const {
    QStringList keys;
    for (const auto& [modifier, text] : modifierNames)
        if (modifiers.testFlag(modifier)) keys << QLatin1String(text);
    keys << keyName(key);
    return keys;
}

// Tries the fixed names first, then the function keys, then the character of the keyboard layout,
// so the label of a letter key can change with the layout. A key none of them knows is shown by
// its code, as in "#240", so the label is not left empty.
QString Shortcut::keyName(quint32 key) {
    const auto special = specialKeyNames().constFind(key);
    if (special != specialKeyNames().constEnd()) return *special;
    if (const QString function = functionKeyName(key); !function.isEmpty()) return function;
    if (const auto character = layoutCharacter(key)) return character->toUpper();
    return u'#' + QString::number(key);
}

std::optional<QString> Shortcut::layoutCharacter(quint32 key) {
    // A key without a name in the table is not looked up in the layout, and keyName() falls back
    // to the number.
    if (PhysicalKeyTable::name(key).isEmpty()) return std::nullopt;
    // The layout is asked by a keycode that lies a fixed offset above the evdev code, so the raw
    // key would name a different key.
    return KeyboardLayout::character(key + PhysicalKeyTable::xOffset);
}
