// SPDX-License-Identifier: MIT
#include "Engine/PowerSession.h"

#include <QTimeZone>

// Ranks sessions against each other and maps their modes and sources to and from text. An open end
// is compared as a fixed far date, so the ranking needs no separate branch for it. The text
// lookups match exactly and give none for unknown text.
QDateTime PowerSession::distantFuture() {
    static const QDateTime date(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

bool PowerSession::outranks(const PowerSession& other) const {
    const QDateTime mine = end.value_or(distantFuture());
    const QDateTime theirs = other.end.value_or(distantFuture());
    if (mine != theirs) return mine > theirs;
    if (start != other.start) return start < other.start;
    // With equal ends and starts, two sessions that are both rules, or both not, outrank each
    // other in neither direction, which keeps this usable as a strict ordering.
    return source != Source::rule && other.source == Source::rule;
}

QString PowerSession::rawValue(Mode mode) {
    return mode == Mode::display ? QStringLiteral("display") : QStringLiteral("system");
}

std::optional<PowerSession::Mode> PowerSession::modeFromRaw(const QString& raw) {
    if (raw == QLatin1String("display")) return Mode::display;
    if (raw == QLatin1String("system")) return Mode::system;
    return std::nullopt;
}

QString PowerSession::rawValue(Source source) {
    switch (source) {
    case Source::manual:
        return QStringLiteral("manual");
    case Source::shortcut:
        return QStringLiteral("shortcut");
    case Source::intent:
        return QStringLiteral("intent");
    case Source::rule:
        return QStringLiteral("rule");
    }
    return {};
}

std::optional<PowerSession::Source> PowerSession::sourceFromRaw(const QString& raw) {
    // Compares against rawValue() itself, so both directions share one spelling.
    for (Source s : {Source::manual, Source::shortcut, Source::intent, Source::rule})
        if (raw == rawValue(s)) return s;
    return std::nullopt;
}
