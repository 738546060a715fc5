// SPDX-License-Identifier: MIT
#include "Engine/DurationPreset.h"

// Maps each preset to its stored text and to its length in seconds. The texts are what user
// defaults hold, so changing one makes values already stored under it read as none.
QString rawValue(DurationPreset preset) {
    switch (preset) {
    case DurationPreset::minutes15:
        return QStringLiteral("minutes15");
    case DurationPreset::minutes30:
        return QStringLiteral("minutes30");
    case DurationPreset::hour1:
        return QStringLiteral("hour1");
    case DurationPreset::hours2:
        return QStringLiteral("hours2");
    case DurationPreset::hours4:
        return QStringLiteral("hours4");
    case DurationPreset::indefinite:
        return QStringLiteral("indefinite");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Searches with rawValue(), so both directions share one table; a preset left out of
// allDurationPresets would not read back.
std::optional<DurationPreset> durationPresetFromRaw(const QString& raw) {
    for (DurationPreset preset : allDurationPresets)
        if (raw == rawValue(preset)) return preset;
    return std::nullopt;
}

std::optional<qint64> lengthInSeconds(DurationPreset preset) {
    switch (preset) {
    case DurationPreset::minutes15:
        return 900;
    case DurationPreset::minutes30:
        return 1800;
    case DurationPreset::hour1:
        return 3600;
    case DurationPreset::hours2:
        return 7200;
    case DurationPreset::hours4:
        return 14400;
    case DurationPreset::indefinite:
        // DurationChoice::endDate() passes this on as a session without an end.
        return std::nullopt;
    }
    return std::nullopt;
}
