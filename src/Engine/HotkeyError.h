// SPDX-License-Identifier: MIT
#pragma once

// Why a shortcut could not be registered.
enum class HotkeyError {
    inUse,        // a system shortcut, or held by another application
    notAvailable, // this desktop lets no application register a global shortcut
};
