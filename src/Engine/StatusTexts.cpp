// SPDX-License-Identifier: MIT
#include "Engine/StatusTexts.h"

#include "Engine/SpokenDuration.h"

#include <QCoreApplication>
#include <cmath>

namespace {
QString text(const char* key) {
    return QCoreApplication::translate("KeepAwakeStatus", key);
}
} // namespace

QString KeepAwakeStatus::noLockText() {
    return text("The computer cannot be kept awake: no power service answered");
}

QString KeepAwakeStatus::headline() const {
    if (isActive && holdsNothing) return text("Cannot keep your computer awake");
    return isActive ? text("Keeping your computer awake") : text("Your computer can sleep");
}

QString KeepAwakeStatus::sentence(Form form) const {
    const bool tooltip = form == Form::tooltip;
    if (!isActive)
        return tooltip ? text("Not keeping awake")
                       : text("Not keeping awake. Your computer sleeps normally.");
    if (holdsNothing) return tooltip ? noLockText() : noLockText() + QStringLiteral(".");
    if (!remainingSeconds)
        return tooltip ? text("Keeping awake until stopped (%1)").arg(detail)
                       : text("Keeping awake until stopped. %1.").arg(detail);
    if (tooltip) {
        // Rounded up to the minute, as the minutes beside the icon are.
        const double minutes = std::ceil(std::max(0.0, *remainingSeconds) / 60.0);
        return text("Keeping awake, %1 left (%2)").arg(spokenDuration(minutes * 60), detail);
    }
    return text("Keeping awake, %1 left. %2.").arg(spokenDuration(*remainingSeconds), detail);
}
