// SPDX-License-Identifier: MIT
#include "Engine/LeftClickAction.h"

// Converts a click action to its stored text and back; text that matches no listed action exactly
// gives none.
QString rawValue(LeftClickAction action) {
    return action == LeftClickAction::toggle ? QStringLiteral("toggle") : QStringLiteral("popover");
}

std::optional<LeftClickAction> leftClickActionFromRaw(const QString& raw) {
    for (LeftClickAction action : allLeftClickActions)
        if (raw == rawValue(action)) return action;
    return std::nullopt;
}
