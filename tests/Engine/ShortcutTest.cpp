// SPDX-License-Identifier: MIT
#include "Engine/Shortcut.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

namespace {
// Three of the four modifiers, with Shift left out, so a Shift that slips in shows up as a
// difference. Qt's Meta is the key the text form calls Super.
constexpr Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

TEST(ShortcutTest, ParsesTheTextForm) {
    const auto standard = Shortcut::fromRawValue("Ctrl+Alt+Super+KEY_W");
    // ASSERT ends the test here when parsing fails, so the lines below never dereference an empty
    // optional.
    ASSERT_TRUE(standard);
    // KEY_W is a plain int macro; the cast keeps the comparison unsigned on both sides.
    EXPECT_EQ(standard->key, quint32(KEY_W));
    EXPECT_EQ(standard->modifiers, chord);
    EXPECT_EQ(standard->rawValue(), "Ctrl+Alt+Super+KEY_W");

    // Modifier names match in any case and spaces around the parts are dropped, but the key name
    // must match exactly: "ctrl" passes, "key_w" does not. A repeated or unknown modifier, an
    // empty part or a missing key refuses the whole text.
    struct Case {
        const char* text;
        std::optional<QString> parsed; // the text form of the result
    } cases[] = {
        {"", std::nullopt},
        {"KEY_W", "KEY_W"},
        {"Super+Ctrl+KEY_W", "Ctrl+Super+KEY_W"}, // any order in, one order out
        {"ctrl+alt+super+KEY_W", "Ctrl+Alt+Super+KEY_W"},
        {" Ctrl + KEY_F5 ", "Ctrl+KEY_F5"},
        {"Shift+Super+KEY_SPACE", "Shift+Super+KEY_SPACE"},
        {"Ctrl+Ctrl+KEY_W", std::nullopt},
        {"Ctrl+Hyper+KEY_W", std::nullopt},
        {"Ctrl+W", std::nullopt},
        {"Ctrl+key_w", std::nullopt},
        {"Ctrl+KEY_NOSUCHKEY", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"+KEY_W", std::nullopt},
        {"Ctrl+Alt", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto shortcut = Shortcut::fromRawValue(QString::fromUtf8(c.text));
        // Formatting the result again checks parser and writer together, and a refusal compares as
        // nullopt.
        EXPECT_EQ(shortcut ? std::optional(shortcut->rawValue()) : std::nullopt, c.parsed) << c.text;
    }
}

// Files written before the text form held "<ANSI key position>:<modifier bits>"; they still read, as the
// same key and modifiers, so the next write stores the text form.
TEST(ShortcutTest, ReadsTheOlderPositionForm) {
    // Position 13 is KEY_W, and 1835008 is 262144 + 524288 + 1048576, the bits for Ctrl, Alt and
    // Super; adding 131072 for Shift gives 1966080. Numbers are decimal, so "013" is 13 and not
    // octal 11, while "0x0C" is refused. 18446744073709551616 is 2^64, one more than 64 bits hold.
    struct Case {
        const char* text;
        std::optional<QString> parsed;
    } cases[] = {
        {"13:1835008", "Ctrl+Alt+Super+KEY_W"},
        {"13:1966080", "Ctrl+Alt+Shift+Super+KEY_W"},
        {"49:1179648", "Shift+Super+KEY_SPACE"},
        {"122:0", "KEY_F1"},
        {"0x0C:1835008", std::nullopt},
        {"12:1835008", "Ctrl+Alt+Super+KEY_Q"},
        {"013:1835008", "Ctrl+Alt+Super+KEY_W"},
        {"13::1835008", "Ctrl+Alt+Super+KEY_W"},
        {"+13:+1835008", "Ctrl+Alt+Super+KEY_W"},
        {"13:4294967295", "Ctrl+Alt+Shift+Super+KEY_W"}, // bits outside the four are dropped
        {"13:1", "KEY_W"},
        {"13", std::nullopt},
        {"13:", std::nullopt},
        {":13", std::nullopt},
        {"W:0", std::nullopt},
        {"65535:0", std::nullopt}, // no key at that position
        {"65536:0", std::nullopt},
        {"13:abc", std::nullopt},
        {"13:1:2", std::nullopt},
        {"-1:0", std::nullopt},
        {"13:18446744073709551616", std::nullopt},
        {"١٣:0", std::nullopt}, // digits, but not ASCII ones
    };
    for (const Case& c : cases) {
        // The table holds non-ASCII digits, so the bytes must be decoded as UTF-8.
        const auto shortcut = Shortcut::fromRawValue(QString::fromUtf8(c.text));
        EXPECT_EQ(shortcut ? std::optional(shortcut->rawValue()) : std::nullopt, c.parsed) << c.text;
    }
}

TEST(ShortcutTest, EqualityHashAndMask) {
    const auto a = Shortcut::fromRawValue("Ctrl+Alt+Super+KEY_W");
    const auto b = Shortcut::fromRawValue("13:1835008");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Equal shortcuts must hash alike, or a QHash or QSet would miss one that was read from the
    // older form.
    EXPECT_EQ(qHash(*a), qHash(*b));
    EXPECT_NE(*a, Shortcut(KEY_W, Qt::ControlModifier));
    // -1 sets every bit; the constructor keeps just the four modifiers, so bits the text form
    // cannot express never make two shortcuts differ.
    EXPECT_EQ(Shortcut(KEY_W, Qt::KeyboardModifiers::fromInt(-1)).modifiers, Shortcut::modifierMask);
}

TEST(ShortcutTest, DisplayKeysInTheFixedOrder) {
    qunsetenv("DISPLAY"); // no keyboard layout to ask
    EXPECT_EQ(Shortcut(KEY_SPACE, Shortcut::modifierMask).displayKeys(),
              (QStringList{"Ctrl", "Alt", "Shift", "Super", "Space"}));
    // The flags are a bit set, so the order they are written in here is lost; Shift still comes
    // before Super.
    EXPECT_EQ(Shortcut(KEY_F1, Qt::MetaModifier | Qt::ShiftModifier).displayKeys(),
              (QStringList{"Shift", "Super", "F1"}));
    EXPECT_EQ(Shortcut(KEY_ENTER, Qt::NoModifier).displayKeys(), QStringList{"Enter"});
}

TEST(ShortcutTest, KeyNamesWithoutALayout) {
    // This lasts for the rest of the process: ShortcutX11Test, which asserts that DISPLAY is set,
    // would fail if run after it in the same process.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // Function key codes are not contiguous: KEY_F10 is 68, KEY_F11 is 87 and KEY_F13 is 183, so
    // the table checks both sides of each gap.
    const std::pair<quint32, const char*> names[] = {
        {KEY_SPACE, "Space"},      {KEY_F1, "F1"},
        {KEY_F10, "F10"},          {KEY_F11, "F11"},
        {KEY_F12, "F12"},          {KEY_F13, "F13"},
        {KEY_F20, "F20"},          {KEY_INSERT, "Insert"},
        {KEY_ESC, "Esc"},          {KEY_BACKSPACE, "Backspace"},
        {KEY_DELETE, "Delete"},    {KEY_TAB, "Tab"},
        {KEY_KPENTER, "KP Enter"}, {KEY_ENTER, "Enter"},
        {KEY_LEFT, "\u2190"},      {KEY_UP, "\u2191"},
        {KEY_HOME, "Home"},        {KEY_END, "End"},
        {KEY_PAGEUP, "PgUp"},      {KEY_PAGEDOWN, "PgDn"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(Shortcut::keyName(code), QString::fromUtf8(name)) << code;
    EXPECT_EQ(Shortcut::layoutCharacter(KEY_W), std::nullopt);
    // With no layout character and no special name, the name falls back to "#" and the decimal key
    // code, 17 for KEY_W.
    EXPECT_EQ(Shortcut::keyName(KEY_W), "#17");
    EXPECT_EQ(Shortcut(KEY_W, chord).displayKeys(), (QStringList{"Ctrl", "Alt", "Super", "#17"}));
}
