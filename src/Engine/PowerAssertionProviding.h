// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerSession.h"

#include <QString>
#include <cstdint>
#include <optional>

// The seam to the system's power-inhibition service.
class PowerAssertionProviding {
  public:
    virtual ~PowerAssertionProviding() = default;
    virtual std::optional<uint32_t> create(PowerSession::Mode mode, const QString& name) = 0;
    virtual void setName(const QString& name, uint32_t id) = 0;
    virtual void release(uint32_t id) = 0;
};
