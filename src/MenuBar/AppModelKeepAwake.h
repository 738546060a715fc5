// SPDX-License-Identifier: MIT
#pragma once

#include "MenuBar/KeepAwakeControlling.h"

// The automation actions' view of the shared application model. Each action reaches the model through
// AppModel::shared(), so whichever comes first, the launch or an action, creates it.
class AppModelKeepAwake : public KeepAwakeControlling {
  public:
    void start(std::optional<double> seconds, PowerSession::Mode mode) override;
    void stop() override;
    bool isKeepingAwake() const override;
    PowerAssertionManager* assertions() override;
};
