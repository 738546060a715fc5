// SPDX-License-Identifier: MIT
#pragma once

// The one identity constant: desktop-file id, D-Bus name, log subsystem and the prefix of every
// notification, category and action identifier. Never read at run time.
namespace Identity {
inline constexpr const char* desktopId = "org.vellmora.Vellmora";
inline constexpr const char* appName = "Vellmora";
} // namespace Identity
