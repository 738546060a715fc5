// SPDX-License-Identifier: MIT
#pragma once

#include "Shell/KeepAwakeControlling.h"

#include <QList>
#include <optional>

namespace test {

// Records what the actions asked of the model, and answers IsKeepingAwake from it.
struct RecordingKeepAwake : KeepAwakeControlling {
    struct Start {
        std::optional<double> seconds;
        PowerSession::Mode mode;
    };
    QList<Start> starts;
    int stops = 0;
    bool active = false;
    void start(std::optional<double> seconds, PowerSession::Mode mode) override {
        starts.append({seconds, mode});
        active = true;
    }
    void stop() override {
        ++stops;
        active = false;
    }
    bool isKeepingAwake() const override { return active; }
};

} // namespace test
