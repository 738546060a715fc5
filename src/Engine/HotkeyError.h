// SPDX-License-Identifier: MIT
#pragma once

// Why a shortcut could not be registered.
enum class HotkeyError {
    inUse, // a system shortcut, or held by another application
};
