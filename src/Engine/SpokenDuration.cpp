// SPDX-License-Identifier: MIT
#include "Engine/SpokenDuration.h"

#include "Base/Translation.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// Turns a number of seconds into a short translated phrase. spokenDuration picks the pair of units
// and splits the span into two whole counts, twoUnits drops a zero count and joins what is left,
// and unitText picks the singular or plural text for one count. Rounding up happens once, before
// the split, so a remainder of 60 cannot appear.
QString unitText(qint64 count, const char* one, const char* many) {
    if (count == 1) return translated("SpokenDuration", one);
    return translated("SpokenDuration", many).arg(count);
}

// Zero units are left out, except that a span of nothing still names its smaller unit.
QString twoUnits(qint64 big, const char* bigOne, const char* bigMany, qint64 small, const char* smallOne,
                 const char* smallMany) {
    if (big == 0) return unitText(small, smallOne, smallMany);
    if (small == 0) return unitText(big, bigOne, bigMany);
    return QCoreApplication::translate("SpokenDuration", "%1, %2")
        .arg(unitText(big, bigOne, bigMany), unitText(small, smallOne, smallMany));
}

} // namespace

QString spokenDuration(double seconds) {
    // Past this the whole units no longer fit a 64-bit count.
    if (!std::isfinite(seconds) || seconds > 9.0e15) return {};
    // A negative span counts as nothing: -5 becomes 0 and reads "0 seconds".
    seconds = std::max(seconds, 0.0);
    if (seconds >= 3600) {
        // 3601 seconds round up to 61 minutes, which split into 1 hour and 1 minute.
        const auto minutes = static_cast<qint64>(std::ceil(seconds / 60));
        return twoUnits(minutes / 60, QT_TRANSLATE_NOOP("SpokenDuration", "1 hour"),
                        QT_TRANSLATE_NOOP("SpokenDuration", "%1 hours"), minutes % 60,
                        QT_TRANSLATE_NOOP("SpokenDuration", "1 minute"),
                        QT_TRANSLATE_NOOP("SpokenDuration", "%1 minutes"));
    }
    // 59.2 seconds become 60, which split into 1 minute and 0 seconds and read "1 minute".
    const auto whole = static_cast<qint64>(std::ceil(seconds));
    return twoUnits(whole / 60, QT_TRANSLATE_NOOP("SpokenDuration", "1 minute"),
                    QT_TRANSLATE_NOOP("SpokenDuration", "%1 minutes"), whole % 60,
                    QT_TRANSLATE_NOOP("SpokenDuration", "1 second"),
                    QT_TRANSLATE_NOOP("SpokenDuration", "%1 seconds"));
}
