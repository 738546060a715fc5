// SPDX-License-Identifier: MIT
#pragma once

#include "Platform/AutomationBus.h"
#include "Shell/KeepAwakeControlling.h"

#include <optional>

// Runs the three automation actions for calls from the session bus, after checking their arguments.
class AutomationService {
  public:
    // Both must outlive the service.
    AutomationService(AutomationBus& bus, KeepAwakeControlling& model);

    // The reply to Start(minutes, mode): the dialog, or why the arguments were refused (nothing started).
    AutomationBus::StartReply start(double minutes, const QString& mode);

    // The answer to a start while sessions are open and no power service holds a lock.
    static QString noLockDialog();

  private:
    AutomationBus& bus;
    KeepAwakeControlling& model;
};
