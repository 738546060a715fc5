// SPDX-License-Identifier: MIT
#include "Platform/PhysicalKeyTable.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

// Pins the mapping between 16-bit key codes, evdev codes and X keycodes, first at chosen
// positions, then over the whole range. An X keycode is the evdev code plus 8: code 13 gives
// KEY_W, which is 17, and so 25. Codes without an entry give nullopt in both directions.
TEST(PhysicalKeyTableTest, KnownPositions) {
    EXPECT_EQ(PhysicalKeyTable::evdevCode(13), quint32(KEY_W));
    EXPECT_EQ(PhysicalKeyTable::xKeycode(13), 25u);
    EXPECT_EQ(PhysicalKeyTable::xKeycode(0x0C), quint32(KEY_Q + 8));
    EXPECT_EQ(PhysicalKeyTable::xKeycode(49), quint32(KEY_SPACE + 8));
    EXPECT_EQ(PhysicalKeyTable::xKeycode(122), quint32(KEY_F1 + 8));
    EXPECT_EQ(PhysicalKeyTable::xKeycode(90), quint32(KEY_F20 + 8));
    EXPECT_EQ(PhysicalKeyTable::xKeycode(126), quint32(KEY_UP + 8));
    EXPECT_EQ(PhysicalKeyTable::xKeycode(0x3F), std::nullopt);
    EXPECT_EQ(PhysicalKeyTable::xKeycode(65535), std::nullopt);
    EXPECT_EQ(PhysicalKeyTable::keyCode(25), quint16(13));
    EXPECT_EQ(PhysicalKeyTable::keyCode(3), std::nullopt);
    EXPECT_EQ(PhysicalKeyTable::keyCode(0), std::nullopt);
}

TEST(PhysicalKeyTableTest, OneToOneAndWithinTheXRange) {
    int mapped = 0;
    // The counter is wider than 16 bits, as a quint16 would wrap at 0xFFFF and never end the loop.
    for (quint32 code = 0; code <= 0xFFFF; ++code) {
        const auto x = PhysicalKeyTable::xKeycode(quint16(code));
        if (!x) continue;
        ++mapped;
        EXPECT_LE(*x, 255u) << code;
        // Two codes sharing one keycode would fail here for at least one of them.
        EXPECT_EQ(PhysicalKeyTable::keyCode(*x), quint16(code)) << code;
    }
    EXPECT_GE(mapped, 100);
}
