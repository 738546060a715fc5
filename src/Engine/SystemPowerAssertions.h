// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerAssertionProviding.h"
#include "Platform/PowerInhibitor.h"

#include <optional>
#include <set>

// The one power-assertion provider, over the desktop's inhibition services. Its locks arrive
// asynchronously; it logs what fails once per outage, what comes back, and which layer is missing.
class SystemPowerAssertions : public PowerAssertionProviding {
    Q_OBJECT
  public:
    explicit SystemPowerAssertions(PowerInhibitor& inhibitor);

    Result<uint32_t> create(PowerSession::Mode mode, const QString& name) override;
    void setName(const QString& name, uint32_t id) override;
    void release(uint32_t id) override;
    bool isHolding() const override;
    bool isSettled() const override;

  private:
    using Service = PowerInhibitor::Service;
    enum class Coverage { full, sleepOnly, desktopOnly, none };

    void failed(Service service, bool display, const Error& error);
    void taken(Service service, bool display);
    void inhibitorChanged();
    void reportCoverage();

    PowerInhibitor& inhibitor;
    std::optional<uint32_t> current;
    bool currentDisplay = false;
    std::set<Service> outage;   // failing since their last warning
    std::set<Service> tookOnce; // have held a lock of ours
    std::optional<std::pair<Coverage, bool>> reportedCoverage;
    std::pair<bool, bool> reportedState{false, true};
};
