// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// The fixed lengths of a manual session, in the order every list shows them.
enum class DurationPreset { minutes15, minutes30, hour1, hours2, hours4, indefinite };

inline constexpr std::array<DurationPreset, 6> allDurationPresets{
    DurationPreset::minutes15, DurationPreset::minutes30, DurationPreset::hour1,
    DurationPreset::hours2,    DurationPreset::hours4,    DurationPreset::indefinite};

// The raw text is the case name; it is also the stored form.
QString rawValue(DurationPreset preset);
std::optional<DurationPreset> durationPresetFromRaw(const QString& raw);

// The length in seconds; none for indefinite (until stopped).
std::optional<qint64> lengthInSeconds(DurationPreset preset);
