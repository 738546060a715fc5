// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A permission of the application the system may grant or withhold.
enum class Permission { accessibility, screenRecording, notifications };

QString rawValue(Permission permission);
QString title(Permission permission);
QString symbolName(Permission permission);
