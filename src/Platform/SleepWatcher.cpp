// SPDX-License-Identifier: MIT
#include "Platform/SleepWatcher.h"

SleepWatcher::SleepWatcher(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus(std::move(systemBus)) {}

bool SleepWatcher::start() {
    return bus.isConnected() &&
           bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                       this, SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool start) {
    if (!start) emit resumed();
}
