// SPDX-License-Identifier: MIT
#include "Engine/ScheduleWindow.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
const QTimeZone berlin("Europe/Berlin");
// Spelled as a code point because the dash is easily mistaken for a hyphen in an editor, and the
// comparisons are exact.
const QChar enDash(0x2013);

// 2026-12-14 is a Monday.
QDateTime at(int weekday, int hour, int minute) {
    // Monday, 2, gives 7 % 7 = 0; Saturday, 7, gives 5; Sunday, 1, gives 6. Sunday thus falls on
    // the 20th, the day after that Saturday, which the window running from Saturday night into
    // Sunday depends on.
    const int offset = (weekday + 5) % 7; // days after Monday
    return QDateTime(QDate(2026, 12, 14).addDays(offset), QTime(hour, minute), berlin);
}

// Takes the name from Qt's own locale data, so the expectations don't hang on how a given Qt
// release abbreviates German days.
QString day(const QLocale& locale, int weekday) {
    return locale.dayName(ScheduleWindow::weekdayToQt(weekday), QLocale::ShortFormat);
}
} // namespace

TEST(ScheduleWindowTest, DayNumbering) {
    EXPECT_EQ(at(2, 0, 0).date().dayOfWeek(), Qt::Monday);
    EXPECT_EQ(at(1, 0, 0).date().dayOfWeek(), Qt::Sunday);
    EXPECT_EQ(at(7, 0, 0).date().dayOfWeek(), Qt::Saturday);
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(ScheduleWindow::weekdayFromQt(ScheduleWindow::weekdayToQt(d)), d);
}

TEST(ScheduleWindowTest, Containment) {
    struct Case {
        ScheduleWindow window;
        QDateTime instant;
        bool contained;
    };
    const ScheduleWindow monday{{2}, {9, 0}, {18, 0}};
    // A window over midnight belongs to the day it starts on. Saturday 5:59 is inside as the tail
    // of Friday's window, while Friday 5:00 would belong to Thursday's, which isn't chosen.
    const ScheduleWindow fridayNight{{6}, {22, 0}, {6, 0}};
    // The tail falls on Sunday, so looking up the previous day has to wrap from 1 to 7.
    const ScheduleWindow saturdayNight{{7}, {23, 0}, {2, 0}};
    // Equal times mean the whole calendar day, from 0:00 up to the next midnight, not an empty
    // window and not 9:00 to 9:00.
    const ScheduleWindow wednesday{{4}, {9, 0}, {9, 0}};
    // The times cover the whole day, so only the day numbers can rule it out. The instant tested
    // is a Sunday, which 8 would become if days were wrapped around by seven.
    const ScheduleWindow outside{{0, 8, -1}, {0, 0}, {0, 0}};
    const Case cases[] = {
        {monday, at(2, 9, 0), true},           {monday, at(2, 17, 59), true},
        {monday, at(2, 18, 0), false},         {monday, at(2, 8, 59), false},
        {monday, at(3, 10, 0), false},         {fridayNight, at(6, 23, 30), true},
        {fridayNight, at(7, 5, 59), true},     {fridayNight, at(7, 6, 0), false},
        {fridayNight, at(6, 5, 0), false},     {fridayNight, at(6, 21, 59), false},
        {fridayNight, at(6, 22, 0), true},     {saturdayNight, at(1, 1, 0), true},
        {saturdayNight, at(1, 23, 30), false}, {wednesday, at(4, 0, 0), true},
        {wednesday, at(4, 23, 59), true},      {wednesday, at(5, 0, 0), false},
        {outside, at(1, 12, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.window.contains(c.instant, berlin), c.contained) << c.instant.toString().toStdString();
    // The weekday and hour are taken in the given zone: 23:30 UTC on Friday is already Saturday in Berlin.
    const QDateTime utc(QDate(2026, 12, 18), QTime(23, 30), QTimeZone::utc());
    // In Berlin this is 0:30 on Saturday, inside the tail of Friday's window. Read in UTC it is
    // still Friday, as the third check shows.
    EXPECT_FALSE(monday.contains(utc, berlin));
    EXPECT_TRUE(fridayNight.contains(utc, berlin));
    EXPECT_TRUE((ScheduleWindow{{6}, {23, 0}, {23, 45}}).contains(utc, QTimeZone::utc()));
    // Seconds are ignored.
    EXPECT_TRUE(monday.contains(at(2, 17, 59).addSecs(59).addMSecs(999), berlin));
}

TEST(ScheduleWindowTest, DaysSummaryFollowsTheLocale) {
    const QLocale us("en_US");
    const QLocale gb("en_GB");
    const QLocale de("de_DE");
    // The order of the days below follows the locale's first weekday, so these stop the test if
    // the locale data says otherwise.
    ASSERT_EQ(us.firstDayOfWeek(), Qt::Sunday);
    ASSERT_EQ(gb.firstDayOfWeek(), Qt::Monday);
    ASSERT_EQ(de.firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(day(us, 1), "Sun");

    EXPECT_EQ((ScheduleWindow{{}, {}, {}}).daysSummary(us), "No days");
    EXPECT_EQ((ScheduleWindow{{1, 2, 3, 4, 5, 6, 7}, {}, {}}).daysSummary(us), "Every day");
    // The collective phrase is the same English text for a German locale; only single day names
    // are localized.
    EXPECT_EQ((ScheduleWindow{{1, 7}, {}, {}}).daysSummary(de), "Weekends");
    EXPECT_EQ(ScheduleWindow::workingHours().daysSummary(us), QStringLiteral("Mon") + enDash + "Fri");
    EXPECT_EQ(ScheduleWindow::workingHours().daysSummary(de), day(de, 2) + enDash + day(de, 6));

    // Starting from Sunday the order is 1, 4, 7; starting from Monday it becomes 4, 7, 1.
    const ScheduleWindow some{{7, 1, 4}, {}, {}};
    EXPECT_EQ(some.daysSummary(us), "Sun, Wed, Sat");
    EXPECT_EQ(some.daysSummary(gb), "Wed, Sat, Sun");
    EXPECT_EQ(some.daysSummary(de), day(de, 4) + ", " + day(de, 7) + ", " + day(de, 1));
    // Sunday and Monday lie at opposite ends of a British week. They are neighbours in the
    // American one, yet two days are still listed and not joined with a dash.
    EXPECT_EQ((ScheduleWindow{{1, 2}, {}, {}}).daysSummary(gb), "Mon, Sun");
    EXPECT_EQ((ScheduleWindow{{1, 2}, {}, {}}).daysSummary(us), "Sun, Mon");
    // Numbers outside 1...7 are never written.
    EXPECT_EQ((ScheduleWindow{{2, 9, 0}, {}, {}}).daysSummary(us), "Mon");
}

TEST(ScheduleWindowTest, SummaryAndTimes) {
    const QLocale us("en_US");
    const QLocale de("de_DE");
    EXPECT_EQ((TimeOfDay{9, 0}).formatted(de, berlin), "09:00");
    // Only the start and the end are compared, since the kind of space before AM depends on the
    // locale data.
    EXPECT_TRUE((TimeOfDay{9, 0}).formatted(us, berlin).startsWith("9:00"))
        << (TimeOfDay{9, 0}).formatted(us, berlin).toStdString();
    EXPECT_TRUE((TimeOfDay{9, 0}).formatted(us, berlin).endsWith("AM"));
    EXPECT_TRUE((TimeOfDay{18, 30}).formatted(us, berlin).endsWith("PM"));
    EXPECT_EQ((TimeOfDay{23, 59}).formatted(de, QTimeZone::utc()), "23:59");
    EXPECT_EQ((TimeOfDay{9, 0}).formatted(QLocale::c(), berlin), "09:00"); // the C locale without seconds
    EXPECT_EQ(ScheduleWindow::workingHours().summary(QLocale::c(), berlin),
              day(QLocale::c(), 2) + enDash + day(QLocale::c(), 6) + ", 09:00" + enDash + "18:00");

    EXPECT_EQ(ScheduleWindow::workingHours().summary(de, berlin),
              day(de, 2) + enDash + day(de, 6) + ", 09:00" + enDash + "18:00");
    const ScheduleWindow wednesday{{4}, {9, 0}, {9, 0}};
    EXPECT_EQ(wednesday.summary(us, berlin), "Wed, all day");
    EXPECT_EQ((ScheduleWindow{{6}, {22, 0}, {6, 0}}).summary(de, berlin),
              day(de, 6) + ", 22:00" + enDash + "06:00");
}

TEST(ScheduleWindowTest, TimesOutsideTheDayStillFormat) {
    const QLocale de("de_DE");
    // Hours wrap around the day, 25 - 24 = 1, and surplus minutes carry over, 90 being 1:30.
    EXPECT_EQ((TimeOfDay{25, 0}).formatted(de, berlin), "01:00");
    EXPECT_EQ((TimeOfDay{0, 90}).formatted(de, berlin), "01:30");
    // Multiplying this hour by 60 would overflow a qint64. No particular time is expected, just
    // some text.
    EXPECT_FALSE((TimeOfDay{std::numeric_limits<qint64>::max(), -1}).formatted(de, berlin).isEmpty());
}

TEST(ScheduleWindowTest, OrderAndEquality) {
    EXPECT_LT((TimeOfDay{8, 59}), (TimeOfDay{9, 0}));
    // Both are 60 minutes after midnight, so neither comes before the other, yet they aren't equal
    // because equality looks at the fields. Code that sorts times can't take a lack of order for
    // equality.
    EXPECT_FALSE((TimeOfDay{1, 0}) < (TimeOfDay{0, 60}));
    EXPECT_FALSE((TimeOfDay{0, 60}) < (TimeOfDay{1, 0}));
    EXPECT_NE((TimeOfDay{1, 0}), (TimeOfDay{0, 60}));
    const ScheduleWindow a{{2, 3}, {9, 0}, {18, 0}};
    const ScheduleWindow b{{3, 2}, {9, 0}, {18, 0}};
    EXPECT_EQ(a, b);
    // The days were inserted in a different order, which must not affect the hash.
    EXPECT_EQ(qHash(a), qHash(b));
}
