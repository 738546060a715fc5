// SPDX-License-Identifier: MIT
#pragma once

#include "Blocks/Permission.h"

#include <functional>

class QObject;

// unavailable: no service that could grant it runs (no notification server), so nothing can be asked.
enum class PermissionStatus { granted, denied, notDetermined, unavailable };

// Asks the system about permissions. Answers may come later; they arrive on the main thread.
class PermissionAuthority {
  public:
    virtual ~PermissionAuthority() = default;
    // context bounds the answer's life: no answer arrives once it is gone.
    virtual void currentStatus(Permission permission, QObject* context,
                               std::function<void(PermissionStatus)> done) = 0;
    virtual void request(Permission permission, QObject* context, std::function<void()> done) = 0;
    virtual void openSettings(Permission permission) = 0;

    // The one for this desktop.
    static PermissionAuthority& system();
};
