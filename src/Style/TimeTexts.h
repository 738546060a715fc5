// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The remaining-time texts: the minutes beside the status item and the popover's countdown.
// Both round up, so a display never shows less time than remains.
QString menuBarRemainingText(double seconds);
QString countdownText(double seconds);
