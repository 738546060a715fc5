// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QtGlobal>

// An hour and a minute; the ranges are not checked (the editor's pickers keep them in 0...23 and 0...59).
struct TimeOfDay {
    qint64 hour = 0;
    qint64 minute = 0;

    qint64 minutesSinceMidnight() const { return hour * 60 + minute; }

    bool operator==(const TimeOfDay&) const = default;
    bool operator<(const TimeOfDay& other) const {
        return minutesSinceMidnight() < other.minutesSinceMidnight();
    }

    // The time as the locale writes a clock time (12- or 24-hour as the locale has it).
    QString formatted(const QLocale& locale = QLocale(),
                      const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
};

// The locale's short time format without its seconds (the C locale's has them), and on a 12-hour clock
// the hour without a leading zero: how every clock time of the program is written.
QString clockTimeFormat(const QLocale& locale = QLocale());

inline size_t qHash(const TimeOfDay& time, size_t seed = 0) {
    return qHashMulti(seed, time.hour, time.minute);
}
