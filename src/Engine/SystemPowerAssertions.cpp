// SPDX-License-Identifier: MIT
#include "Engine/SystemPowerAssertions.h"

#include "Base/Log.h"
#include "Platform/PowerInhibitor.h"

namespace {
void logCalls(const QStringList& errors) {
    for (const QString& e : errors)
        qCDebug(Log::power, "D-Bus call failed: %s", qPrintable(e));
}
} // namespace

SystemPowerAssertions::SystemPowerAssertions(PowerInhibitor& inhibitor) : inhibitor(inhibitor) {}

std::optional<uint32_t> SystemPowerAssertions::create(PowerSession::Mode mode, const QString& name) {
    const auto created = inhibitor.create(mode == PowerSession::Mode::display, name);
    logCalls(created.failure.errorNames);
    if (!created.id) {
        qCCritical(Log::power, "IOPMAssertionCreateWithName failed: %d", created.failure.code);
        return std::nullopt;
    }
    return created.id;
}

void SystemPowerAssertions::setName(const QString& name, uint32_t id) {
    if (const auto failure = inhibitor.rename(id, name)) {
        logCalls(failure->errorNames);
        qCCritical(Log::power, "IOPMAssertionSetProperty failed: %d", failure->code);
    }
}

void SystemPowerAssertions::release(uint32_t id) {
    inhibitor.release(id);
}
