// SPDX-License-Identifier: MIT
#include "Shell/Intents.h"
#include "Engine/SpokenDuration.h"
#include "RecordingKeepAwake.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
using RecordingModel = test::RecordingKeepAwake;
} // namespace

// Each case feeds a number of seconds to spokenDuration and compares the whole text. The larger
// unit comes from the unrounded value and the rounding up happens in the smaller one: 3690 s is
// 61.5 minutes, which becomes 62 and reads "1 hour, 2 minutes". 3599.5 s is still under an hour,
// so it rounds to 3600 s and reads "60 minutes", not "1 hour". A second unit of zero is dropped,
// there is no unit above hours, and values that are not finite or are far too large give an empty
// text.
TEST(IntentsTest, SpokenDurationUsesTwoFullUnitsRoundedUp) {
    const QList<std::pair<double, QString>> cases{
        {5400, "1 hour, 30 minutes"},
        {3600, "1 hour"},
        {3690, "1 hour, 2 minutes"}, // 61.5 minutes
        {3601, "1 hour, 1 minute"},
        {7200, "2 hours"},
        {90000, "25 hours"},
        {3570, "59 minutes, 30 seconds"},
        {3599.5, "60 minutes"},
        {150, "2 minutes, 30 seconds"},
        {44.2, "45 seconds"},
        {60, "1 minute"},
        {61, "1 minute, 1 second"},
        {0.001, "1 second"},
        {0, "0 seconds"},
        {std::nan(""), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {1e300, ""},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(spokenDuration(seconds), text);
    }
}

// The intent takes minutes, the model receives seconds, and the dialog is built from the same
// length, so each case checks all three together. 61.5 minutes must arrive as 3690 s although the
// dialog says 62 minutes. No duration, zero and a negative one all open a session without an end.
TEST(IntentsTest, StartNamesTheDurationOrUntilStopped) {
    struct Case {
        std::optional<double> minutes;
        KeepAwakeMode mode;
        std::optional<double> seconds;
        PowerSession::Mode sessionMode;
        QString dialog;
    };
    const QList<Case> cases{
        {90, KeepAwakeMode::display, 5400, PowerSession::Mode::display,
         "Keeping your computer awake for 1 hour, 30 minutes."},
        {61.5, KeepAwakeMode::system, 3690, PowerSession::Mode::system,
         "Keeping your computer awake for 1 hour, 2 minutes."},
        {2.5, KeepAwakeMode::display, 150, PowerSession::Mode::display,
         "Keeping your computer awake for 2 minutes, 30 seconds."},
        {std::nullopt, KeepAwakeMode::system, std::nullopt, PowerSession::Mode::system,
         "Keeping your computer awake until you stop it."},
        {0, KeepAwakeMode::display, std::nullopt, PowerSession::Mode::display,
         "Keeping your computer awake until you stop it."},
        {-5, KeepAwakeMode::display, std::nullopt, PowerSession::Mode::display,
         "Keeping your computer awake until you stop it."},
        // Shorter than a second: held for the one second the dialog names.
        {1e-320, KeepAwakeMode::display, 1, PowerSession::Mode::display,
         "Keeping your computer awake for 1 second."},
        {0.5 / 60, KeepAwakeMode::system, 1, PowerSession::Mode::system,
         "Keeping your computer awake for 1 second."},
        {1.0 / 60, KeepAwakeMode::display, 1, PowerSession::Mode::display,
         "Keeping your computer awake for 1 second."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.toStdString());
        RecordingModel model;
        StartKeepAwakeIntent intent;
        intent.duration = c.minutes;
        intent.mode = c.mode;
        EXPECT_EQ(intent.perform(model), c.dialog);
        // Fatal, because the next two lines read the first element, which an empty list does not
        // have.
        ASSERT_EQ(model.starts.size(), 1);
        EXPECT_EQ(model.starts.first().seconds, c.seconds);
        EXPECT_EQ(model.starts.first().mode, c.sessionMode);
    }
}

TEST(IntentsTest, StopAndQueryUseTheModel) {
    RecordingModel model;
    EXPECT_FALSE(IsKeepingAwakeIntent{}.perform(model));
    StopKeepAwakeIntent{}.perform(model); // also when nothing is active
    EXPECT_EQ(model.stops, 1);
    // No mode or duration is set here, so this also pins the intent's default mode, display.
    StartKeepAwakeIntent{}.perform(model);
    EXPECT_EQ(model.starts.first().mode, PowerSession::Mode::display);
    EXPECT_TRUE(IsKeepingAwakeIntent{}.perform(model));
    StopKeepAwakeIntent{}.perform(model);
    EXPECT_FALSE(IsKeepingAwakeIntent{}.perform(model));
}

TEST(IntentsTest, ModesReadTheirRawValuesOnly) {
    EXPECT_EQ(PowerSession::modeFromRaw("display"), KeepAwakeMode::display);
    EXPECT_EQ(PowerSession::modeFromRaw("system"), KeepAwakeMode::system);
    // The match is exact: letter case and a leading space count, and an unknown text gives no
    // value instead of falling back to a mode.
    for (const char* raw : {"", "Display", "SYSTEM", " display", "both"})
        EXPECT_EQ(PowerSession::modeFromRaw(raw), std::nullopt) << raw;
}
