// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>
#include <optional>

// What a primary click on the status item does; a secondary click does the other.
enum class LeftClickAction { toggle, popover };

inline constexpr std::array<LeftClickAction, 2> allLeftClickActions{LeftClickAction::toggle,
                                                                    LeftClickAction::popover};

QString rawValue(LeftClickAction action);
std::optional<LeftClickAction> leftClickActionFromRaw(const QString& raw);
