// SPDX-License-Identifier: MIT
#pragma once

// What one rule is doing right now, as the rules engine decides it.
enum class RuleStatus { disabled, waiting, active, paused, blocked };
