// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace ProcessStartTime {
// Milliseconds from the start of the process described by a /proc/<pid>/stat file to now, both
// measured on the boot-time clock (so time asleep counts). Clock-tick resolution (usually 10 ms).
// Absent when the file cannot be read or parsed.
std::optional<qint64> millisecondsSinceStart(const QString& statPath = QStringLiteral("/proc/self/stat"));
} // namespace ProcessStartTime
