// SPDX-License-Identifier: MIT
#pragma once

#include "Shell/KeepAwakeControlling.h"

#include <functional>

class AppModel;

// The automation actions' view of the application model. The model is asked for on each action, so
// whichever comes first, the launch or an action, builds it.
class AppModelKeepAwake : public KeepAwakeControlling {
  public:
    using ModelSource = std::function<AppModel&()>;
    explicit AppModelKeepAwake(ModelSource model);

    // Run after a start or a stop, so the shell can confirm it where nothing else shows the state.
    std::function<void()> performed;

    void start(std::optional<double> seconds, PowerSession::Mode mode) override;
    void stop() override;
    bool isKeepingAwake() const override;
    PowerAssertionManager* assertions() override;

  private:
    ModelSource model;
};
