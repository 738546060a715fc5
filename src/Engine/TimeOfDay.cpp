// SPDX-License-Identifier: MIT
#include "Engine/TimeOfDay.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
// Far beyond any real time of day, but small enough that the seconds cannot overflow.
constexpr qint64 saneLimit = qint64(1) << 30;

QDateTime dateFor(const TimeOfDay& time, const QTimeZone& zone) {
    if (qAbs(time.hour) > saneLimit || qAbs(time.minute) > saneLimit) return QDateTime::currentDateTimeUtc();
    // A fixed day without daylight-saving changes; out-of-range fields roll over like calendar components.
    const QDateTime midnight(QDate(2001, 1, 1), QTime(0, 0), zone);
    const QDateTime date = midnight.addSecs(time.hour * 3600 + time.minute * 60);
    return date.isValid() ? date : QDateTime::currentDateTimeUtc();
}
} // namespace

QString TimeOfDay::formatted(const QLocale& locale, const QTimeZone& zone) const {
    return locale.toString(dateFor(*this, zone).toTimeZone(zone).time(), clockTimeFormat(locale));
}

QString clockTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    if (format.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        format.replace(QRegularExpression(QStringLiteral("h+")), QStringLiteral("h"));
    return format.trimmed();
}
