// SPDX-License-Identifier: MIT
#include "Platform/SleepWatcher.h"

// Turns logind's PrepareForSleep signal into resumed(). The constructor only keeps the bus;
// nothing is emitted until start() has subscribed. logind sends true before sleep and false after
// it, and only false is passed on.
SleepWatcher::SleepWatcher(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus(std::move(systemBus)) {}

Result<void> SleepWatcher::start() {
    if (!bus.isConnected()) return Error{QStringLiteral("no system bus"), Error::Kind::unavailable};
    // Qt finds the slot by this text at run time, so its name and bool argument must match the
    // declaration.
    if (!bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                     this, SLOT(prepareForSleep(bool))))
        return Error{QStringLiteral("cannot follow logind's PrepareForSleep")};
    return {};
}

void SleepWatcher::prepareForSleep(bool start) {
    if (!start) emit resumed();
}
