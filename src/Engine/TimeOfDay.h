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

    // The time in the locale's short time style (12- or 24-hour as the locale has it).
    QString formatted(const QLocale& locale = QLocale(),
                      const QTimeZone& calendar = QTimeZone::systemTimeZone()) const;
};

inline size_t qHash(const TimeOfDay& time, size_t seed = 0) {
    return qHashMulti(seed, time.hour, time.minute);
}
