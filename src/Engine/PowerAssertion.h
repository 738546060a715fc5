// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerAssertionProviding.h"

#include <memory>

// Owns one held assertion: it is released exactly when this object goes.
class PowerAssertion {
  public:
    // The provider's refusal is the error.
    static Result<std::unique_ptr<PowerAssertion>> make(PowerSession::Mode mode, const QString& name,
                                                        PowerAssertionProviding& provider);
    ~PowerAssertion();
    PowerAssertion(const PowerAssertion&) = delete;
    PowerAssertion& operator=(const PowerAssertion&) = delete;

    uint32_t id() const { return assertionID; }
    PowerSession::Mode mode() const { return assertionMode; }
    const QString& name() const { return assertionName; }
    void setName(const QString& name) { assertionName = name; }

  private:
    PowerAssertion(uint32_t id, PowerSession::Mode mode, const QString& name,
                   PowerAssertionProviding& provider);

    uint32_t assertionID;
    PowerSession::Mode assertionMode;
    QString assertionName;
    PowerAssertionProviding& provider;
};
