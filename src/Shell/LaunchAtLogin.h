// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AutostartAccess.h"

// Registers (true) or unregisters (false) the application to launch at login. A failure is logged
// and otherwise ignored.
void setLaunchAtLogin(bool enabled);
AutostartStatus launchAtLoginStatus();
// The two above, as the windows take them.
AutostartAccess systemAutostart();
