// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/TimeOfDay.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTimeZone>

// A weekly window: the chosen days (1 = Sunday ... 7 = Saturday), start included, end excluded. Equal
// start and end mean the whole day; an end before the start runs past midnight into the next day, and
// that part belongs to the day the window opened.
struct ScheduleWindow {
    QSet<qint64> weekdays;
    TimeOfDay start;
    TimeOfDay end;

    bool operator==(const ScheduleWindow&) const = default;

    // Monday to Friday, 09:00 to 18:00.
    static const ScheduleWindow& workingHours();

    bool contains(const QDateTime& instant, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    QString daysSummary(const QLocale& locale = QLocale()) const;
    QString summary(const QLocale& locale = QLocale(),
                    const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    // Day numbers in this model's numbering from and to Qt's (1 = Monday ... 7 = Sunday).
    static int weekdayFromQt(int qtDay) { return qtDay % 7 + 1; }
    static int weekdayToQt(int weekday) { return weekday == 1 ? 7 : weekday - 1; }
};

inline size_t qHash(const ScheduleWindow& window, size_t seed = 0) {
    return qHashMulti(seed, qHashRangeCommutative(window.weekdays.begin(), window.weekdays.end()),
                      window.start, window.end);
}
