// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerAssertionProviding.h"

#include <memory>

class PowerInhibitor;

// The one power-assertion provider, over the desktop's inhibition services.
class SystemPowerAssertions : public PowerAssertionProviding {
  public:
    explicit SystemPowerAssertions(PowerInhibitor& inhibitor);

    std::optional<uint32_t> create(PowerSession::Mode mode, const QString& name) override;
    void setName(const QString& name, uint32_t id) override;
    void release(uint32_t id) override;

  private:
    PowerInhibitor& inhibitor;
};
