// SPDX-License-Identifier: MIT
#include "Tray/DurationChips.h"
#include "Style/OptionTrack.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

// Checks the duration chips from three sides: the fixed list of options with their labels and
// spoken names, the chip marked for a given selection, and the choice a click hands out. Chips are
// addressed by index throughout, so the later tests rest on the order the first one asserts: six
// presets, then until, then custom. PrintTo makes gtest show a QString as readable text when an
// expectation fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

using Option = DurationChips::Option;

TEST(DurationChips, OptionsLabelsAndSpokenNames) {
    const QList<Option>& all = Option::all();
    // Stops the test on a wrong size, because the loop below indexes expected by the size of all
    // and a ninth option would read past the table.
    ASSERT_EQ(all.size(), 8);
    const struct {
        const char* label;
        const char* spoken;
    } expected[] = {
        {"15 min", "15 minutes"},
        {"30 min", "30 minutes"},
        {"1 hour", "1 hour"},
        {"2 hours", "2 hours"},
        {"4 hours", "4 hours"},
        {"\u221E", "Until stopped"},
        {"Until\u2026", "Until a time of day"},
        {"Custom\u2026", "Custom length"},
    };
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].label(), QString::fromUtf8(expected[i].label)) << i;
        EXPECT_EQ(all[i].spokenName(), expected[i].spoken) << i;
    }
    EXPECT_EQ(all[0], Option::of(DurationPreset::minutes15));
    EXPECT_EQ(all[5], Option::of(DurationPreset::indefinite));
    EXPECT_EQ(all[6], Option::until());
    EXPECT_EQ(all[7], Option::custom());
    EXPECT_EQ(&Option::all(), &all); // built once
}

TEST(DurationChips, ExactlyOneChipIsSelected) {
    const auto until = DurationChoice::until(17, 30);
    const auto custom = DurationChoice::custom(90);
    struct Case {
        DurationChoice selection;
        int index;
    } cases[] = {{DurationChoice::preset(DurationPreset::hour1), 2},
                 {DurationChoice::preset(DurationPreset::indefinite), 5},
                 {DurationChoice::until(8, 0), 6}, // any until choice
                 {DurationChoice::custom(45), 7}}; // any custom choice
    for (const Case& c : cases) {
        // The chips offer 17:30 and 90 minutes while the selections are 8:00 and 45 minutes, so
        // chips 6 and 7 must match by kind and not by value.
        DurationChips chips(c.selection, until, custom);
        EXPECT_EQ(chips.track()->selectedIndex(), c.index);
    }
}

TEST(DurationChips, PickingAChipPassesItsChoice) {
    std::vector<DurationChoice> picked;
    DurationChips chips(DurationChoice::preset(DurationPreset::minutes15), DurationChoice::until(17, 30),
                        DurationChoice::custom(90));
    QObject::connect(&chips, &DurationChips::selected, &chips,
                     [&](const DurationChoice& c) { picked.push_back(c); });
    chips.resize(288, chips.sizeHint().height());
    chips.track()->cellButton(3)->click();
    // Chip 6 hands out 17:30, the until choice given to the constructor, although the selection is
    // a preset.
    chips.track()->cellButton(6)->click();
    chips.track()->cellButton(7)->click();
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0], DurationChoice::preset(DurationPreset::hours2));
    EXPECT_EQ(picked[1], DurationChoice::until(17, 30));
    EXPECT_EQ(picked[2], DurationChoice::custom(90));
    // The chips hold no choice of their own: the selection moves only when set up again.
    EXPECT_EQ(chips.track()->selectedIndex(), 0);
    EXPECT_TRUE(chips.track()->isMultiRow());
}
