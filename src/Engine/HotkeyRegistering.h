// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/HotkeyError.h"
#include "Engine/Shortcut.h"

#include <QString>
#include <functional>
#include <optional>

// What the application model needs of the hot-key service.
class HotkeyRegistering {
  public:
    virtual ~HotkeyRegistering() = default;
    // Replaces any registration under the name; on failure none is left. No value means success.
    [[nodiscard]] virtual std::optional<HotkeyError>
    registerShortcut(const Shortcut& shortcut, const QString& name, std::function<void()> action) = 0;
    virtual void unregister(const QString& name) = 0;
};
