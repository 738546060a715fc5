// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// One keep-awake session.
struct PowerSession {
    enum class Mode { display, system };
    enum class Source { manual, shortcut, intent, rule };

    QUuid id;
    Mode mode = Mode::system;
    QString reason;
    QDateTime start;
    std::optional<QDateTime> end; // absent: until stopped
    Source source = Source::manual;
    std::optional<QUuid> ruleID;

    bool operator==(const PowerSession&) const = default;

    // Does this session lead `other`? Latest end first (no end is forever), then the earlier start,
    // then manual before rule.
    bool outranks(const PowerSession& other) const;

    static QDateTime distantFuture();

    static constexpr std::array<Mode, 2> allModes{Mode::display, Mode::system};
    static QString rawValue(Mode mode);
    static std::optional<Mode> modeFromRaw(const QString& raw);
    static QString rawValue(Source source);
    static std::optional<Source> sourceFromRaw(const QString& raw);
};
