// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerSession.h"

#include <optional>

class PowerAssertionManager;

// What the automation actions need of the application model.
class KeepAwakeControlling {
  public:
    virtual ~KeepAwakeControlling() = default;
    // Replaces any manual session with one from an automation action; no seconds: until stopped.
    virtual void start(std::optional<double> seconds, PowerSession::Mode mode) = 0;
    // The one stop: pause the rules that hold, clear every session, release the assertion.
    virtual void stop() = 0;
    // True while any session, manual or rule, is open.
    virtual bool isKeepingAwake() const = 0;
    // Whose locks the start action's answer waits for; none: it answers at once.
    virtual PowerAssertionManager* assertions() { return nullptr; }
};
