// SPDX-License-Identifier: MIT
#include "Shell/AppInfo.h"

#include "Base/Version.h"
#include "Platform/ProcessStartTime.h"

namespace AppInfo {

bool isRunningTests() {
    static const bool running = detectRunningTests();
    return running;
}

bool detectRunningTests(const QProcessEnvironment& environment) {
    return environment.value(QStringLiteral("VELLMORA_TEST_HOST")) == QLatin1String("1");
}

QString version() {
    const QString value = QString::fromLatin1(Version::number);
    return value.isEmpty() ? QStringLiteral("1.0.0") : value;
}

QString build() {
    const QString value = QString::fromLatin1(Version::buildID);
    return value.isEmpty() ? QStringLiteral("1") : value;
}

std::optional<qint64> millisecondsSinceLaunch() {
    return ProcessStartTime::millisecondsSinceStart();
}

} // namespace AppInfo
