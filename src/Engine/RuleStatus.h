// SPDX-License-Identifier: MIT
#pragma once

// What a rule is doing now, as the rules list and the popover show it.
enum class RuleStatus { disabled, waiting, active, paused, blocked };
