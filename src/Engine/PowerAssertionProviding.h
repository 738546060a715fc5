// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Engine/PowerSession.h"

#include <QObject>
#include <QString>
#include <cstdint>

// The seam to the system's power-inhibition service. A provider whose locks arrive later says so through
// isHolding() and isSettled(), and tells of every change with holdingChanged().
class PowerAssertionProviding : public QObject {
    Q_OBJECT
  public:
    ~PowerAssertionProviding() override = default;
    // The new assertion's id, or why it was refused.
    virtual Result<uint32_t> create(PowerSession::Mode mode, const QString& name) = 0;
    virtual void setName(const QString& name, uint32_t id) = 0;
    virtual void release(uint32_t id) = 0;

    // Some lock of the assertions is held by the system now.
    virtual bool isHolding() const { return true; }
    // No lock request waits for the system's answer.
    virtual bool isSettled() const { return true; }

  signals:
    void holdingChanged();
};
