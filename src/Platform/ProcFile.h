// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>

// Small reads of /proc and /sys files without allocation on the hot path. Files there may vanish between
// listing and reading (a process exits); every failure is an absent result.
namespace ProcFile {
// Reads up to size bytes of path into buffer; the view covers what was read.
std::optional<std::string_view> read(const QString& path, char* buffer, size_t size);
// Reads the whole file (up to limit bytes).
std::optional<QByteArray> readAll(const QString& path, size_t limit = 1 << 20);
// The first line of a small file (a sysfs attribute), without the line end and surrounding blanks.
std::optional<QByteArray> readLine(const QString& path);
// The target of a symbolic link.
std::optional<QString> readLink(const QString& path);
} // namespace ProcFile
