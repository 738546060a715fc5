// SPDX-License-Identifier: MIT
#pragma once

#include "Platform/AutomationBus.h"
#include "Shell/KeepAwakeControlling.h"

#include <optional>

// Runs the three automation actions for calls from the session bus, after checking their arguments.
class AutomationService : public AutomationBus::Requests {
  public:
    // Both must outlive the service.
    AutomationService(AutomationBus& bus, KeepAwakeControlling& model);
    ~AutomationService() override;
    AutomationService(const AutomationService&) = delete;
    AutomationService& operator=(const AutomationService&) = delete;

    // The reply to Start(minutes, mode): the dialog, or why the arguments were refused (nothing started).
    Result<AutomationBus::StartReply> start(double minutes, const QString& mode) override;
    bool isKeepingAwake() override;

    // The answer to a start while sessions are open and no power service holds a lock.
    static QString noLockDialog();

  private:
    AutomationBus& bus;
    KeepAwakeControlling& model;
    QMetaObject::Connection stopping;
};
