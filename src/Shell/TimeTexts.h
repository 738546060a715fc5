// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The remaining-time texts: the minutes beside the status item and the popover's countdown.
// Both round up, so a display never shows less time than remains.
QString menuBarRemainingText(double seconds);
QString countdownText(double seconds);

// A clock time as the locale writes it, hour and minute only: the short time format without its
// seconds (the C locale's has them), and on a 12-hour clock the hour without a leading zero.
QString clockTimeFormat(const QLocale& locale = QLocale());
QString clockTimeText(const QDateTime& instant, const QLocale& locale = QLocale());
