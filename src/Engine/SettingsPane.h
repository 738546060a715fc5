// SPDX-License-Identifier: MIT
#pragma once

// The panes of the settings window, in the order its sidebar lists them.
enum class SettingsPane { general, rules, safety, about };
