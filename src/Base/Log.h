// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// One logger per area. Debug lines are off unless QT_LOGGING_RULES turns them on (e.g. "power.debug=true").
namespace Log {
const QLoggingCategory& app();
const QLoggingCategory& power();
const QLoggingCategory& sensors();
const QLoggingCategory& hotkey();
const QLoggingCategory& notifications();
const QLoggingCategory& ui();
} // namespace Log
