// SPDX-License-Identifier: MIT
#include "Engine/SpokenDuration.h"

#include <QCoreApplication>
#include <QStringList>
#include <cmath>

namespace {

QString unitText(qint64 count, const char* one, const char* many) {
    if (count == 1) return QCoreApplication::translate("SpokenDuration", one);
    return QCoreApplication::translate("SpokenDuration", many).arg(count);
}

// Zero units are left out, except that a span of nothing still names its smaller unit.
QString twoUnits(qint64 big, const char* bigOne, const char* bigMany, qint64 small, const char* smallOne,
                 const char* smallMany) {
    QStringList parts;
    if (big > 0) parts << unitText(big, bigOne, bigMany);
    if (small > 0 || big == 0) parts << unitText(small, smallOne, smallMany);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString spokenDuration(double seconds) {
    // Past this the whole units no longer fit a 64-bit count.
    if (!std::isfinite(seconds) || seconds > 9.0e15) return {};
    seconds = std::max(seconds, 0.0);
    if (seconds >= 3600) {
        const auto minutes = static_cast<qint64>(std::ceil(seconds / 60));
        return twoUnits(minutes / 60, "1 hour", "%1 hours", minutes % 60, "1 minute", "%1 minutes");
    }
    const auto whole = static_cast<qint64>(std::ceil(seconds));
    return twoUnits(whole / 60, "1 minute", "%1 minutes", whole % 60, "1 second", "%1 seconds");
}
