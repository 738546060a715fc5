// SPDX-License-Identifier: MIT
#pragma once

#include "Blocks/Permission.h"

#include <functional>

class QObject;

// unavailable: no service that could grant it runs (no notification server). Nothing on a Linux desktop
// asks the user first, so there is nothing to request and no refusal to undo in the settings.
enum class PermissionStatus { granted, unavailable };

// Asks the system about permissions. Answers may come later; they arrive on the main thread.
class PermissionAuthority {
  public:
    virtual ~PermissionAuthority() = default;
    // context bounds the answer's life: no answer arrives once it is gone.
    virtual void currentStatus(Permission permission, QObject* context,
                               std::function<void(PermissionStatus)> done) = 0;

    // The one for this desktop.
    static PermissionAuthority& system();
};
