// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

// Sends every Qt message to journald when the journal socket exists, else to stderr as one line.
namespace LogSink {
void install();
// The stderr form, exposed so tests can check it.
QString formatLine(QtMsgType type, const char* category, const QString& message);
} // namespace LogSink
