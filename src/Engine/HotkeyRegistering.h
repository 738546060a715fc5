// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Engine/Shortcut.h"

#include <QString>
#include <functional>

// What the application model and the shortcut recorder need of the hot-key service.
class HotkeyRegistering {
  public:
    virtual ~HotkeyRegistering() = default;
    // Replaces any registration under the name; on failure none is left. The error's kind is inUse for a
    // system shortcut or one another application holds, unavailable where the desktop lets no
    // application register a global shortcut.
    virtual Result<void> registerShortcut(const Shortcut& shortcut, const QString& name,
                                          std::function<void()> action) = 0;
    virtual void unregister(const QString& name) = 0;
    // Lets go of every registered key while a shortcut is recorded, so the current one reaches the
    // recorder instead of toggling keep-awake; resume() takes them again.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};
