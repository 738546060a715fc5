// SPDX-License-Identifier: MIT
#include "Platform/PhysicalKeyTable.h"

#include <QSet>
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

// Checks a table that ties together key names, evdev codes, X keycodes and an older 16-bit
// position numbering. The first test goes both ways between names and codes, the second walks the
// whole range of old positions, and the third counts the function keys below code 256. No test
// passes state to another.
TEST(PhysicalKeyTableTest, NamesCodesAndXKeycodes) {
    const std::pair<const char*, quint32> keys[] = {
        {"KEY_W", KEY_W},
        {"KEY_Q", KEY_Q},
        {"KEY_SPACE", KEY_SPACE},
        {"KEY_F1", KEY_F1},
        {"KEY_F20", KEY_F20},
        {"KEY_UP", KEY_UP},
        {"KEY_102ND", KEY_102ND},
        {"KEY_KPENTER", KEY_KPENTER},
        {"KEY_LEFTMETA", KEY_LEFTMETA},
    };
    for (const auto& [name, code] : keys) {
        EXPECT_EQ(PhysicalKeyTable::evdevCode(QString::fromLatin1(name)), code) << name;
        EXPECT_EQ(PhysicalKeyTable::name(code), QString::fromLatin1(name)) << name;
        // An X keycode is the evdev code plus 8: KEY_W is 17, so 25 has to give 17.
        EXPECT_EQ(PhysicalKeyTable::fromXKeycode(code + 8), code) << name;
    }
    EXPECT_EQ(PhysicalKeyTable::evdevCode(u"KEY_NOSUCHKEY"), std::nullopt);
    EXPECT_EQ(PhysicalKeyTable::evdevCode(u"key_w"), std::nullopt);
    EXPECT_EQ(PhysicalKeyTable::name(KEY_POWER), QString());
    // Keycodes under 8 have no evdev code; subtracting 8 from them unsigned would wrap to a huge
    // number.
    EXPECT_EQ(PhysicalKeyTable::fromXKeycode(3), std::nullopt);
    EXPECT_EQ(PhysicalKeyTable::fromXKeycode(0), std::nullopt);
}

TEST(PhysicalKeyTableTest, OldPositionsMapOneToOneWithinTheXRange) {
    EXPECT_EQ(PhysicalKeyTable::fromOldPosition(13), quint32(KEY_W));
    EXPECT_EQ(PhysicalKeyTable::fromOldPosition(49), quint32(KEY_SPACE));
    EXPECT_EQ(PhysicalKeyTable::fromOldPosition(122), quint32(KEY_F1));
    EXPECT_EQ(PhysicalKeyTable::fromOldPosition(0x3F), std::nullopt);
    QSet<quint32> seen;
    // The counter needs more than 16 bits: a quint16 would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (quint32 position = 0; position <= 0xFFFF; ++position) {
        const auto code = PhysicalKeyTable::fromOldPosition(quint16(position));
        if (!code) continue;
        EXPECT_LE(*code + 8, 255u) << position;
        EXPECT_FALSE(seen.contains(*code)) << position;
        EXPECT_FALSE(PhysicalKeyTable::name(*code).isEmpty()) << position;
        seen.insert(*code);
    }
    EXPECT_GE(seen.size(), 100);
}

TEST(PhysicalKeyTableTest, FunctionKeys) {
    int count = 0;
    for (quint32 code = 0; code < 256; ++code)
        count += PhysicalKeyTable::isFunctionKey(code);
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(PhysicalKeyTable::isFunctionKey(KEY_F12));
    EXPECT_FALSE(PhysicalKeyTable::isFunctionKey(KEY_W));
}
