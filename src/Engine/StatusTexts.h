// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

// What keeping awake does now, in words, built in one place for every view that says it: the popover's
// headline and the toast; the status item's tooltip and the popover's spoken summary.
struct KeepAwakeStatus {
    bool isActive = false;                  // a session is open
    bool holdsNothing = false;              // sessions are open, but no power service holds a lock
    std::optional<double> remainingSeconds; // of the leading session; absent until stopped
    QString detail;                         // the tooltip's reason ("Manual") or the summary's subtitle

    // Minutes only: the status item's words, which change when its minutes do.
    enum class Form { tooltip, summary };

    // "Keeping your computer awake", "Your computer can sleep", "Cannot keep your computer awake".
    QString headline() const;
    QString sentence(Form form) const;
    // Whether the owl may look awake: only while a lock holds, or is on its way.
    bool looksAwake() const { return isActive && !holdsNothing; }
    static QString noLockText();
};
