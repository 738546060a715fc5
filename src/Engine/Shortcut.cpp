// SPDX-License-Identifier: MIT
#include "Engine/Shortcut.h"

#include "Platform/KeyboardLayout.h"
#include "Platform/PhysicalKeyTable.h"

#include <limits>

namespace {
// An optional sign and one or more ASCII digits, within max; a minus sign passes only with zero.
std::optional<quint64> parseNumber(QStringView piece, quint64 max) {
    // A sign is cut off before the digits are read, and its effect is settled at the end: "-0"
    // gives 0, "-5" is refused, and a lone "+" leaves an empty piece that the next check refuses.
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-')) {
        negative = piece.front() == u'-';
        piece = piece.mid(1);
    }
    if (piece.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        // Tested before the multiplication, so value never passes max and cannot wrap. With max
        // 65535 and value 6553, a digit 5 passes (6553 against 6553) and gives 65535, while a
        // digit 6 is refused (6553 against 6552).
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}
} // namespace

// Accepts more spellings than rawValue() writes: empty pieces are skipped, so ":13::1835008" reads
// like "13:1835008", and signs and leading zeros pass. Reading and writing back therefore
// normalises the text; "+13:1" comes back as "13:0", since the constructor drops the foreign bit.
std::optional<Shortcut> Shortcut::fromRawValue(const QString& text) {
    const QList<QStringView> pieces = QStringView(text).split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    const auto key = parseNumber(pieces[0], 0xFFFF);
    const auto bits = parseNumber(pieces[1], std::numeric_limits<quint64>::max());
    if (!key || !bits) return std::nullopt;
    // The narrowing loses nothing, because the key was parsed with 0xFFFF as its limit.
    return Shortcut(quint16(*key), *bits);
}

// qHash() hashes this text, so it has to depend on the same two fields that operator== compares.
QString Shortcut::rawValue() const {
    return QString::number(keyCode) + u':' + QString::number(modifierBits);
}

// Each modifier has its own bit in the result and is added at most once, so the sums act as a
// bitwise or. For 1835008 (control, option and command) the result is 0x1000 + 0x800 + 0x100 =
// 0x1900.
quint32 Shortcut::carbonModifiers() const {
    quint32 mask = 0;
    if (modifierBits & command) mask += 0x100;
    if (modifierBits & option) mask += 0x800;
    if (modifierBits & control) mask += 0x1000;
    if (modifierBits & shift) mask += 0x200;
    return mask;
}

QStringList Shortcut::displayKeys() const {
    QStringList keys;
    // The order of these tests is the order of the key caps, and the key itself comes last:
    // "13:1835008" gives Ctrl, Alt, Super and then the name of key 13.
    if (modifierBits & control) keys << QStringLiteral("Ctrl");
    if (modifierBits & option) keys << QStringLiteral("Alt");
    if (modifierBits & shift) keys << QStringLiteral("Shift");
    if (modifierBits & command) keys << QStringLiteral("Super");
    keys << keyName(keyCode);
    return keys;
}

// Named as PC keyboards label them; 114 is the key in the Insert position.
const QHash<quint16, QString>& Shortcut::specialKeyNames() {
    // Built on the first call and kept until the program ends, so the returned reference and
    // iterators into it stay valid.
    static const QHash<quint16, QString> names{
        {36, QStringLiteral("Enter")},     {48, QStringLiteral("Tab")},     {49, QStringLiteral("Space")},
        {51, QStringLiteral("Backspace")}, {53, QStringLiteral("Esc")},     {117, QStringLiteral("Delete")},
        {123, QStringLiteral("\u2190")},   {124, QStringLiteral("\u2192")}, {125, QStringLiteral("\u2193")},
        {126, QStringLiteral("\u2191")},   {115, QStringLiteral("Home")},   {119, QStringLiteral("End")},
        {116, QStringLiteral("PgUp")},     {121, QStringLiteral("PgDn")},   {76, QStringLiteral("KP Enter")},
        {114, QStringLiteral("Insert")},   {122, QStringLiteral("F1")},     {120, QStringLiteral("F2")},
        {99, QStringLiteral("F3")},        {118, QStringLiteral("F4")},     {96, QStringLiteral("F5")},
        {97, QStringLiteral("F6")},        {98, QStringLiteral("F7")},      {100, QStringLiteral("F8")},
        {101, QStringLiteral("F9")},       {109, QStringLiteral("F10")},    {103, QStringLiteral("F11")},
        {111, QStringLiteral("F12")},      {105, QStringLiteral("F13")},    {107, QStringLiteral("F14")},
        {113, QStringLiteral("F15")},      {106, QStringLiteral("F16")},    {64, QStringLiteral("F17")},
        {79, QStringLiteral("F18")},       {80, QStringLiteral("F19")},     {90, QStringLiteral("F20")},
    };
    return names;
}

const QSet<quint16>& Shortcut::functionKeyCodes() {
    // These are the codes that specialKeyNames() labels F1 to F20, in that order. The two lists
    // are separate, so a function key added to one has to be added to the other.
    static const QSet<quint16> codes{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                     103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    return codes;
}

QString Shortcut::keyName(quint16 keyCode) {
    const auto special = specialKeyNames().constFind(keyCode);
    // Both calls return the same static table, which is what makes comparing the two iterators
    // valid.
    if (special != specialKeyNames().constEnd()) return *special;
    if (const auto character = layoutCharacter(keyCode)) return character->toUpper();
    return u'#' + QString::number(keyCode);
}

std::optional<QString> Shortcut::layoutCharacter(quint16 keyCode) {
    // Two lookups in a row: our key code to an X keycode, then that keycode to a character. When
    // either has no answer the result is empty, and keyName() falls back to "#" and the code.
    const auto xKeycode = PhysicalKeyTable::xKeycode(keyCode);
    if (!xKeycode) return std::nullopt;
    return KeyboardLayout::character(*xKeycode);
}
