// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DurationPreset.h"
#include "Engine/TimeOfDay.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The remaining-time texts: the minutes beside the status item and the popover's countdown.
// Both round up, so a display never shows less time than remains.
QString panelRemainingText(double seconds);
QString countdownText(double seconds);

// An instant's clock time as the locale writes it, hour and minute only (see clockTimeFormat).
QString clockTimeText(const QDateTime& instant, const QLocale& locale = QLocale());

// A preset's length in words ("15 minutes", "Until stopped"): the default-duration picker's items and
// the spoken names of the duration chips.
QString durationPresetName(DurationPreset preset);
