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
// True when VELLMORA_TEST_HOST is 1: a test hosts the program and wants nothing of it built.
bool detectRunningTests(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

QString version();
QString build();

// Milliseconds from the start of this process to now; absent when the start time cannot be read.
std::optional<qint64> millisecondsSinceLaunch();

} // namespace AppInfo
