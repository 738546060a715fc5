// SPDX-License-Identifier: MIT
#include "Engine/TimeTexts.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Rounds up to a whole number; a value that is not a number counts as 0 and one that does not fit a
// signed 64-bit integer saturates, so a corrupt remaining time can never stop the program.
std::int64_t ceilSaturated(double value) {
    // NaN is caught first because every ordered comparison with it is false: it would pass both
    // limit checks below and reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    const double up = std::ceil(value);
    constexpr double limit = 9223372036854775808.0; // 2^63
    // 2^63 is exact as a double while the largest int64 is not, so the upper test uses >=. The
    // lower test uses <, since -2^63 itself still fits.
    if (up >= limit) return std::numeric_limits<std::int64_t>::max();
    if (up < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(up);
}

QString twoDigits(std::int64_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Works in whole minutes, rounded up before the format is chosen: 61 seconds gives "2m", 3541
// seconds already rounds to 60 minutes and gives "1:00", and 5400 seconds gives "1:30".
QString panelRemainingText(double seconds) {
    std::int64_t minutes = ceilSaturated(seconds / 60.0);
    if (minutes < 0) minutes = 0;
    if (minutes >= 60) return QStringLiteral("%1:%2").arg(minutes / 60).arg(twoDigits(minutes % 60));
    return QStringLiteral("%1m").arg(minutes);
}

// The rounded value picks the format, so 3599.5 seconds becomes 3600 and reads "1:00:00", not
// "60:00". A negative time takes the short form with c at 0 and reads "0:00".
QString countdownText(double seconds) {
    const std::int64_t s = ceilSaturated(seconds);
    const std::int64_t c = s < 0 ? 0 : s;
    if (s < 3600) return QStringLiteral("%1:%2").arg(c / 60).arg(twoDigits(c % 60));
    return QStringLiteral("%1:%2:%3").arg(c / 3600).arg(twoDigits((c % 3600) / 60)).arg(twoDigits(c % 60));
}

QString clockTimeText(const QDateTime& instant, const QLocale& locale) {
    return locale.toString(instant.toLocalTime().time(), clockTimeFormat(locale));
}

QString durationPresetName(DurationPreset preset) {
    switch (preset) {
    case DurationPreset::minutes15:
        return QCoreApplication::translate("TimeTexts", "15 minutes");
    case DurationPreset::minutes30:
        return QCoreApplication::translate("TimeTexts", "30 minutes");
    case DurationPreset::hour1:
        return QCoreApplication::translate("TimeTexts", "1 hour");
    case DurationPreset::hours2:
        return QCoreApplication::translate("TimeTexts", "2 hours");
    case DurationPreset::hours4:
        return QCoreApplication::translate("TimeTexts", "4 hours");
    case DurationPreset::indefinite:
        return QCoreApplication::translate("TimeTexts", "Until stopped");
    }
    // Reached only by a value outside the enumerators, which yields a null string. With no default
    // label, a compiler can warn when a new preset lacks its case.
    return {};
}
