// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Engine/Shortcut.h"

#include <QString>
#include <functional>

// What the application model and the shortcut recorder need of the hot-key service.
class HotkeyRegistering {
  public:
    // What the desktop made of a registration that it decides on after registerShortcut() returned (a
    // desktop that binds shortcuts through its portal may ask the user first).
    struct Outcome {
        enum class State {
            pending,     // asked, not answered yet
            bound,       // the desktop runs it; desktopText says on which keys, in its own words
            refused,     // the desktop did not bind it (the user cancelled, or the desktop refused)
            unavailable, // the desktop lets no application have a global shortcut
        };
        State state = State::pending;
        QString desktopText;
        bool operator==(const Outcome&) const = default;
    };
    using OutcomeHandler = std::function<void(const QString& name, const Outcome& outcome)>;

    virtual ~HotkeyRegistering() = default;
    // Replaces any registration under the name; on failure none is left. The error's kind is inUse for a
    // system shortcut or one another application holds, unavailable where the desktop lets no
    // application register a global shortcut. Success may still wait for the desktop's answer, which
    // comes to the outcome handler.
    virtual Result<void> registerShortcut(const Shortcut& shortcut, const QString& name,
                                          std::function<void()> action) = 0;
    virtual void unregister(const QString& name) = 0;
    // Lets go of every registered key while a shortcut is recorded, so the current one reaches the
    // recorder instead of toggling keep-awake; resume() takes them again.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Told, for a registration the desktop decides on later, each time what it made of it changes; a
    // service whose registrations are final when registerShortcut() returns never calls it.
    virtual void setOutcomeHandler(OutcomeHandler handler) = 0;
};
