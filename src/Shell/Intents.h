// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerSession.h"
#include "Shell/KeepAwakeControlling.h"

#include <QString>
#include <array>
#include <optional>

// The mode parameter of the start action.
enum class KeepAwakeMode { display, system };

namespace KeepAwakeModes {
inline constexpr std::array<KeepAwakeMode, 2> allCases{KeepAwakeMode::display, KeepAwakeMode::system};
QString rawValue(KeepAwakeMode mode);
std::optional<KeepAwakeMode> fromRawValue(const QString& raw);
PowerSession::Mode sessionMode(KeepAwakeMode mode);
} // namespace KeepAwakeModes

struct StartKeepAwakeIntent {
    // Minutes; empty, zero or negative: until stopped.
    std::optional<double> duration;
    KeepAwakeMode mode = KeepAwakeMode::display;

    // Starts the session and returns the dialog.
    QString perform(KeepAwakeControlling& model) const;
};

struct StopKeepAwakeIntent {
    void perform(KeepAwakeControlling& model) const;
};

struct IsKeepingAwakeIntent {
    bool perform(const KeepAwakeControlling& model) const;
};
