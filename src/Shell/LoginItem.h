// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/LoginItemAccess.h"

// Registers (true) or unregisters (false) the application to launch at login. A failure is logged
// and otherwise ignored.
void setLaunchAtLogin(bool enabled);
LoginItemStatus launchAtLoginStatus();
// The two above, as the windows take them.
LoginItemAccess systemLoginItem();
