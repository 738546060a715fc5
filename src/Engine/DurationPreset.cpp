// SPDX-License-Identifier: MIT
#include "Engine/DurationPreset.h"

#include <QCoreApplication>

QString durationName(DurationPreset preset) {
    const auto text = [](const char* key) { return QCoreApplication::translate("DurationPreset", key); };
    switch (preset) {
    case DurationPreset::minutes15:
        return text("15 minutes");
    case DurationPreset::minutes30:
        return text("30 minutes");
    case DurationPreset::hour1:
        return text("1 hour");
    case DurationPreset::hours2:
        return text("2 hours");
    case DurationPreset::hours4:
        return text("4 hours");
    case DurationPreset::indefinite:
        return text("Until stopped");
    }
    return {};
}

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
    return {};
}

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
        return std::nullopt;
    }
    return std::nullopt;
}
