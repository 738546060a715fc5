// SPDX-License-Identifier: MIT
#include "Engine/ScheduleWindow.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
// Tests whether an instant falls in a weekly window and words the window for display. Both tasks
// use day numbers that start at 1 for Sunday, converted to and from Qt's through the two helpers
// of the struct. The full summary builds on the days summary and adds the hours.
const QChar enDash(0x2013);

QString shortSymbol(const QLocale& locale, int weekday) {
    return locale.dayName(ScheduleWindow::weekdayToQt(weekday), QLocale::ShortFormat);
}
} // namespace

const ScheduleWindow& ScheduleWindow::workingHours() {
    static const ScheduleWindow window{{2, 3, 4, 5, 6}, {9, 0}, {18, 0}};
    return window;
}

bool ScheduleWindow::contains(const QDateTime& instant, const QTimeZone& zone) const {
    const QDateTime local = instant.toTimeZone(zone);
    const int day = weekdayFromQt(local.date().dayOfWeek());
    // Seconds are dropped: with an end of 18:00, 17:59:59 counts as 1079 and is inside, while
    // 18:00:00 counts as 1080 and is outside.
    const qint64 now = local.time().hour() * 60 + local.time().minute();
    const qint64 s = start.minutesSinceMidnight();
    const qint64 e = end.minutesSinceMidnight();
    if (s == e) return weekdays.contains(day);
    if (s < e) return s <= now && now < e && weekdays.contains(day);
    if (now >= s) return weekdays.contains(day);
    // The early part looks up the day before: in a Friday 22:00 to 06:00 window, Saturday 02:00
    // has day 7 and finds 6. Sunday wraps to 7.
    if (now < e) return weekdays.contains(day == 1 ? 7 : day - 1);
    return false;
}

QString ScheduleWindow::daysSummary(const QLocale& locale) const {
    if (weekdays.isEmpty()) return QCoreApplication::translate("ScheduleWindow", "No days");
    if (weekdays == QSet<qint64>{1, 2, 3, 4, 5, 6, 7})
        return QCoreApplication::translate("ScheduleWindow", "Every day");
    if (weekdays == QSet<qint64>{2, 3, 4, 5, 6})
        return shortSymbol(locale, 2) + enDash + shortSymbol(locale, 6);
    if (weekdays == QSet<qint64>{1, 7}) return QCoreApplication::translate("ScheduleWindow", "Weekends");
    const int first = weekdayFromQt(locale.firstDayOfWeek());
    QStringList days;
    for (int i = 0; i < 7; ++i) {
        // With Monday first (2), i = 0 gives 2 and i = 6 gives 1, so Sunday comes last.
        const int day = (first - 1 + i) % 7 + 1;
        if (weekdays.contains(day)) days << shortSymbol(locale, day);
    }
    return days.join(QStringLiteral(", "));
}

QString ScheduleWindow::summary(const QLocale& locale, const QTimeZone& zone) const {
    const QString hours = start == end ? QCoreApplication::translate("ScheduleWindow", "all day")
                                       : start.formatted(locale, zone) + enDash + end.formatted(locale, zone);
    return daysSummary(locale) + QStringLiteral(", ") + hours;
}
