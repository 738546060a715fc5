// SPDX-License-Identifier: MIT
#include "Engine/StatusTexts.h"

#include "Engine/SpokenDuration.h"

#include <QCoreApplication>
#include <cmath>

namespace {} // namespace

// Puts the keep-awake state into translated words. In both headline and sentence, holdsNothing
// counts only while isActive is true; sentence then goes on to tell an open-ended session from a
// timed one. The text for the case without a lock has no full stop, so the tooltip takes it as it
// is and the summary adds one.
QString KeepAwakeStatus::noLockText() {
    return QCoreApplication::translate("KeepAwakeStatus",
                                       "The computer cannot be kept awake: no power service answered");
}

QString KeepAwakeStatus::headline() const {
    if (isActive && holdsNothing)
        return QCoreApplication::translate("KeepAwakeStatus", "Cannot keep your computer awake");
    return isActive ? QCoreApplication::translate("KeepAwakeStatus", "Keeping your computer awake")
                    : QCoreApplication::translate("KeepAwakeStatus", "Your computer can sleep");
}

QString KeepAwakeStatus::sentence(Form form) const {
    const bool tooltip = form == Form::tooltip;
    if (!isActive)
        return tooltip ? QCoreApplication::translate("KeepAwakeStatus", "Not keeping awake")
                       : QCoreApplication::translate("KeepAwakeStatus",
                                                     "Not keeping awake. Your computer sleeps normally.");
    if (holdsNothing) return tooltip ? noLockText() : noLockText() + QStringLiteral(".");
    // Tests whether there is a value, not whether it is zero: 0 seconds left is still a timed
    // session and goes on below.
    if (!remainingSeconds)
        return tooltip ? QCoreApplication::translate("KeepAwakeStatus", "Keeping awake until stopped (%1)")
                             .arg(detail)
                       : QCoreApplication::translate("KeepAwakeStatus", "Keeping awake until stopped. %1.")
                             .arg(detail);
    if (tooltip) {
        // Rounded up to the minute, as the minutes beside the icon are.
        const double minutes = std::ceil(std::max(0.0, *remainingSeconds) / 60.0);
        // 61 seconds left round up to 2 minutes here, while the summary says "1 minute, 1 second".
        return QCoreApplication::translate("KeepAwakeStatus", "Keeping awake, %1 left (%2)")
            .arg(spokenDuration(minutes * 60), detail);
    }
    return QCoreApplication::translate("KeepAwakeStatus", "Keeping awake, %1 left. %2.")
        .arg(spokenDuration(*remainingSeconds), detail);
}
