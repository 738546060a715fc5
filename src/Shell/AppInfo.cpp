// SPDX-License-Identifier: MIT
#include "Shell/AppInfo.h"

#include "Base/Version.h"
#include "Platform/ProcessStartTime.h"

namespace AppInfo {

// Answers questions about the running process from its environment, its version constants and its
// start time. The test check reads the environment on the first call and keeps the answer, so a
// later change to the variable goes unseen.
bool isRunningTests() {
    static const bool running = detectRunningTests();
    return running;
}

bool detectRunningTests(const QProcessEnvironment& environment) {
    return environment.value(QStringLiteral("VELLMORA_TEST_HOST")) == QLatin1String("1");
}

QString version() {
    return QString::fromLatin1(Version::number);
}

QString build() {
    return QString::fromLatin1(Version::buildID);
}

std::optional<qint64> millisecondsSinceLaunch() {
    return ProcessStartTime::millisecondsSinceStart();
}

} // namespace AppInfo
