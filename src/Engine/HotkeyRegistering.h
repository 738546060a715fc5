// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Engine/Shortcut.h"

#include <QString>
#include <functional>

// What the application model needs of the hot-key service.
class HotkeyRegistering {
  public:
    virtual ~HotkeyRegistering() = default;
    // Replaces any registration under the name; on failure none is left. The error's kind is inUse for a
    // system shortcut or one another application holds, unavailable where the desktop lets no
    // application register a global shortcut.
    virtual Result<void> registerShortcut(const Shortcut& shortcut, const QString& name,
                                          std::function<void()> action) = 0;
    virtual void unregister(const QString& name) = 0;
};
