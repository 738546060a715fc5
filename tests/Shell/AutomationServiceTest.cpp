// SPDX-License-Identifier: MIT
// The automation actions run in-process: what they ask of a real model and what they answer.
#include "Shell/AutomationService.h"
#include "Engine/SpokenDuration.h"
#include "PopoverFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Calls the automation service directly, with no bus between, and checks both the sentence it
// returns and the session it leaves in the model. Each Actions holds a fixture of its own and a
// service whose callback hands out that fixture's model, so a request made through the service can
// be checked on the fixture's power, settings and rules. The fixture is declared first because the
// service reaches into it.
struct Actions {
    popover::Fixture f;
    AutomationService service{[this]() -> AppModel& { return *f.model; }};
};
} // namespace

// From an hour up the units are hours and minutes, below it minutes and seconds, and the smaller
// one is rounded up: 3690 s is 61.5 minutes, so 62, or 1 hour, 2 minutes. The unit is chosen
// before rounding, which is why 3599.5 s gives "60 minutes" and not "1 hour". A zero part is left
// out, and a length that is not finite or is too large gives an empty text.
TEST(AutomationServiceTest, SpokenDurationUsesTwoFullUnitsRoundedUp) {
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

TEST(AutomationServiceTest, StartNamesTheDurationOrUntilStopped) {
    // An empty seconds stands for a session without an end, as zero and negative minutes ask for.
    struct Case {
        double minutes;
        const char* mode;
        std::optional<double> seconds;
        PowerSession::Mode sessionMode;
        QString dialog;
    };
    const QList<Case> cases{
        {90, "display", 5400, PowerSession::Mode::display,
         "Keeping your computer awake for 1 hour, 30 minutes."},
        {61.5, "system", 3690, PowerSession::Mode::system,
         "Keeping your computer awake for 1 hour, 2 minutes."},
        {2.5, "display", 150, PowerSession::Mode::display,
         "Keeping your computer awake for 2 minutes, 30 seconds."},
        {0, "system", std::nullopt, PowerSession::Mode::system,
         "Keeping your computer awake until you stop it."},
        {-5, "display", std::nullopt, PowerSession::Mode::display,
         "Keeping your computer awake until you stop it."},
        // Shorter than a second: held for the one second the dialog names.
        {1e-320, "display", 1, PowerSession::Mode::display, "Keeping your computer awake for 1 second."},
        {0.5 / 60, "system", 1, PowerSession::Mode::system, "Keeping your computer awake for 1 second."},
        {1.0 / 60, "display", 1, PowerSession::Mode::display, "Keeping your computer awake for 1 second."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.toStdString());
        // A new model for each case, so the session found below cannot be left over from the one
        // before.
        Actions a;
        EXPECT_EQ(a.service.Start(c.minutes, QString::fromLatin1(c.mode)), c.dialog);
        const auto& session = a.f.power->manualSession();
        ASSERT_TRUE(session);
        // Sessions started by automation carry the source intent, which tells them from those
        // switched on by hand, although both fill the same manual slot.
        EXPECT_EQ(session->source, PowerSession::Source::intent);
        EXPECT_EQ(session->mode, c.sessionMode);
        std::optional<double> seconds;
        if (session->end) seconds = double(session->start.msecsTo(*session->end)) / 1000;
        // The session keeps the exact length even where the dialog rounds: 61.5 minutes are held
        // for 3690 s but announced as 1 hour, 2 minutes.
        EXPECT_EQ(seconds, c.seconds);
    }
}

TEST(AutomationServiceTest, StartReplacesTheManualSessionAndLeavesTheRulesAlone) {
    Actions a;
    a.f.settings->setRules({a.f.displayRule()});
    ASSERT_EQ(a.f.power->ruleSessions().size(), 1u);
    a.service.Start(30, QStringLiteral("display"));
    // The id is copied because the next Start replaces the session it belongs to; a new id proves
    // it is a new session and not the old one altered.
    const QUuid first = a.f.power->manualSession()->id;
    a.service.Start(0, QStringLiteral("system"));
    ASSERT_TRUE(a.f.power->manualSession());
    EXPECT_NE(a.f.power->manualSession()->id, first);
    EXPECT_EQ(a.f.power->manualSession()->end, std::nullopt);
    EXPECT_EQ(a.f.power->ruleSessions().size(), 1u);
}

TEST(AutomationServiceTest, StopAndQueryUseTheModel) {
    Actions a;
    EXPECT_FALSE(a.service.IsKeepingAwake());
    a.service.Stop(); // also when nothing is active
    EXPECT_FALSE(a.service.IsKeepingAwake());
    a.service.Start(0, QStringLiteral("display"));
    EXPECT_TRUE(a.service.IsKeepingAwake());
    a.service.Stop();
    EXPECT_FALSE(a.service.IsKeepingAwake());
    // A rule's session counts, and Stop pauses the rule.
    a.f.settings->setRules({a.f.displayRule()});
    EXPECT_TRUE(a.service.IsKeepingAwake());
    a.service.Stop();
    EXPECT_FALSE(a.service.IsKeepingAwake());
    EXPECT_EQ(a.f.model->rules().status(a.f.settings->rules().front()), RuleStatus::paused);
}

TEST(AutomationServiceTest, ModesReadTheirRawValuesOnly) {
    EXPECT_EQ(PowerSession::modeFromRaw("display"), PowerSession::Mode::display);
    EXPECT_EQ(PowerSession::modeFromRaw("system"), PowerSession::Mode::system);
    // The match is exact: case is not folded and blanks are not trimmed.
    for (const char* raw : {"", "Display", "SYSTEM", " display", "both"})
        EXPECT_EQ(PowerSession::modeFromRaw(raw), std::nullopt) << raw;
    // Refused in-process as over the bus: nothing starts.
    Actions a;
    // A refused Start returns an empty text in place of the dialog.
    EXPECT_EQ(a.service.Start(30, QStringLiteral("Display")), QString());
    EXPECT_FALSE(a.service.IsKeepingAwake());
}
