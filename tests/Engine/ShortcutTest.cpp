// SPDX-License-Identifier: MIT
#include "Engine/Shortcut.h"

#include <gtest/gtest.h>

// Pins how Shortcut values are read, written, compared and labelled when no keyboard layout is at
// hand. fromRawValue() takes a key code and modifier bits joined by a colon, and rawValue() writes
// them back in one plain form, so different texts can name the same shortcut. The later tests
// build shortcuts directly and check the converted modifiers and the key labels, after unsetting
// the display variables that would lead to a layout.
TEST(ShortcutTest, ParsesTheTextForm) {
    const auto standard = Shortcut::fromRawValue("13:1835008");
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->keyCode, 13);
    EXPECT_EQ(standard->modifierBits, Shortcut::control | Shortcut::option | Shortcut::command);
    EXPECT_EQ(standard->rawValue(), "13:1835008");

    // The key code has to fit 16 bits, so 65535 passes and 65536 does not; the modifiers have to
    // fit 64 unsigned bits. Bits outside the mask are dropped: 4294967295 is 0xFFFFFFFF, of which
    // 0x1E0000 = 1966080 remains, and 1 becomes 0. Empty parts between colons are skipped, so
    // 13::1835008 has its two parts while :13 has just one.
    struct Case {
        const char* text;
        std::optional<QString> parsed; // the text form of the result
    } cases[] = {
        {"", std::nullopt},
        {"13", std::nullopt},
        {"13:", std::nullopt},
        {":13", std::nullopt},
        {"W:0", std::nullopt},
        {"65536:0", std::nullopt},
        {"13:abc", std::nullopt},
        {"13:1:2", std::nullopt},
        {"13 :0", std::nullopt},
        {"13:0x1C0000", std::nullopt},
        {"-1:0", std::nullopt},
        {"13:18446744073709551616", std::nullopt},
        {"+:0", std::nullopt},
        {"١٣:0", std::nullopt}, // digits, but not ASCII ones
        {"13:4294967295", "13:1966080"},
        {"13:18446744073709551615", "13:1966080"},
        {"013:1835008", "13:1835008"},
        {"13::1835008", "13:1835008"},
        {":13:1835008:", "13:1835008"},
        {"+13:+1835008", "13:1835008"},
        {"-0:1835008", "0:1835008"},
        {"65535:0", "65535:0"},
        {"13:1966080", "13:1966080"},
        {"13:1", "13:0"},
    };
    for (const Case& c : cases) {
        const auto shortcut = Shortcut::fromRawValue(QString::fromUtf8(c.text));
        EXPECT_EQ(shortcut ? std::optional(shortcut->rawValue()) : std::nullopt, c.parsed) << c.text;
    }
}

TEST(ShortcutTest, EqualityHashAndMask) {
    const auto a = Shortcut::fromRawValue("13:1835008");
    const auto b = Shortcut::fromRawValue("013:1835008");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(qHash(*a), qHash(*b));
    EXPECT_NE(*a, Shortcut(13, Shortcut::control));
    // The constructor applies the mask too, not just the parser.
    EXPECT_EQ(Shortcut(13, 0xFFFFFFFFFFFFFFFF).modifierBits, Shortcut::modifierMask);
}

TEST(ShortcutTest, CarbonModifiers) {
    EXPECT_EQ(Shortcut(13, Shortcut::control | Shortcut::option | Shortcut::command).carbonModifiers(),
              0x1900u);
    EXPECT_EQ(Shortcut(13, Shortcut::shift).carbonModifiers(), 0x200u);
    // 0x1900 for Control, Option and Command plus 0x200 for Shift.
    EXPECT_EQ(Shortcut(13, Shortcut::modifierMask).carbonModifiers(), 0x1B00u);
    EXPECT_EQ(Shortcut(13, 0).carbonModifiers(), 0u);
}

TEST(ShortcutTest, DisplayKeysInTheFixedOrder) {
    qunsetenv("DISPLAY"); // no keyboard layout to ask
    EXPECT_EQ(Shortcut(49, Shortcut::modifierMask).displayKeys(),
              (QStringList{"Ctrl", "Alt", "Shift", "Super", "Space"}));
    EXPECT_EQ(Shortcut(122, Shortcut::command | Shortcut::shift).displayKeys(),
              (QStringList{"Shift", "Super", "F1"}));
    EXPECT_EQ(Shortcut(36, 0).displayKeys(), QStringList{"Enter"});
}

TEST(ShortcutTest, KeyNamesWithoutALayout) {
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(Shortcut::specialKeyNames().size(), 36);
    EXPECT_EQ(Shortcut::functionKeyCodes().size(), 20);
    // A code missing from the name table would give an empty text here and fail.
    for (quint16 code : Shortcut::functionKeyCodes())
        EXPECT_TRUE(Shortcut::specialKeyNames().value(code).startsWith('F')) << code;
    const std::pair<quint16, const char*> names[] = {
        {49, "Space"},     {122, "F1"},     {90, "F20"},  {64, "F17"},      {114, "Insert"}, {53, "Esc"},
        {51, "Backspace"}, {117, "Delete"}, {48, "Tab"},  {76, "KP Enter"}, {36, "Enter"},   {123, "\u2190"},
        {126, "\u2191"},   {115, "Home"},   {119, "End"}, {116, "PgUp"},    {121, "PgDn"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(Shortcut::keyName(code), QString::fromUtf8(name)) << code;
    // Without a layout there is no character, so keyName() falls back to # and the decimal code.
    EXPECT_EQ(Shortcut::layoutCharacter(13), std::nullopt);
    EXPECT_EQ(Shortcut::keyName(13), "#13");
    EXPECT_EQ(Shortcut::keyName(10), "#10");
    EXPECT_EQ(Shortcut(13, 0x1C0000).displayKeys(), (QStringList{"Ctrl", "Alt", "Super", "#13"}));
}
