// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerSession.h"
#include "Shell/KeepAwakeControlling.h"

#include <QString>
#include <optional>

// The mode parameter of the start action: the session's mode, with its raw values.
using KeepAwakeMode = PowerSession::Mode;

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
