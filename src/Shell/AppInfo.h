// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>
#include <optional>

// Facts about the running application.
namespace AppInfo {

// Computed once per process, on first use.
bool isRunningTests();
// True when the environment holds any of the test-host keys, whatever their value.
bool detectRunningTests(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

QString version();
QString build();

// Milliseconds from the start of this process to now; absent when the start time cannot be read.
std::optional<qint64> millisecondsSinceLaunch();

} // namespace AppInfo
