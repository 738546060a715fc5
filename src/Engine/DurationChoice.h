// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DurationPreset.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QTimeZone>
#include <optional>
#include <variant>

// How long a manual session lasts: a preset, until a time of day, or a number of minutes. Held in
// memory only.
struct DurationChoice {
    struct Preset {
        DurationPreset preset;
        bool operator==(const Preset&) const = default;
    };
    struct Until {
        int hour;
        int minute;
        bool operator==(const Until&) const = default;
    };
    struct Custom {
        int minutes;
        bool operator==(const Custom&) const = default;
    };

    std::variant<Preset, Until, Custom> value;

    static DurationChoice preset(DurationPreset preset) { return {Preset{preset}}; }
    static DurationChoice until(int hour, int minute) { return {Until{hour, minute}}; }
    static DurationChoice custom(int minutes) { return {Custom{minutes}}; }

    bool operator==(const DurationChoice&) const = default;

    // The end of a session started at `from`; none means it runs until stopped. The zone is the
    // time zone whose clock an until choice reads.
    std::optional<QDateTime> endDate(const QDateTime& from,
                                     const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    // The next instant strictly after `after` at which the clock shows hour:minute:00. A time skipped by a
    // daylight-saving change gives the first time after the gap; a repeated time its first occurrence.
    static std::optional<QDateTime> nextDate(const QDateTime& after, int hour, int minute,
                                             const QTimeZone& zone);
};

size_t qHash(const DurationChoice& choice, size_t seed = 0);
