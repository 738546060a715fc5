// SPDX-License-Identifier: MIT
#include "Shell/AutomationService.h"

#include "Shell/Intents.h"

#include <cmath>

namespace {
// The longest span a session end can be counted in: 64-bit milliseconds.
constexpr double longestMinutes = 9.0e18 / 60'000;
} // namespace

AutomationService::AutomationService(AutomationBus& bus, KeepAwakeControlling& model)
    : bus(bus), model(model) {
    bus.onStart = [this](double minutes, const QString& mode) { return start(minutes, mode); };
    bus.onStop = [this] { StopKeepAwakeIntent{}.perform(this->model); };
    bus.onIsKeepingAwake = [this] { return IsKeepingAwakeIntent{}.perform(this->model); };
}

AutomationBus::StartReply AutomationService::start(double minutes, const QString& mode) {
    const auto keepAwakeMode = KeepAwakeModes::fromRawValue(mode);
    if (!keepAwakeMode) return {QStringLiteral("Unknown mode \"%1\"; use display or system").arg(mode), true};
    if (!std::isfinite(minutes))
        return {QStringLiteral("The duration must be a finite number of minutes"), true};
    if (minutes > longestMinutes) return {QStringLiteral("The duration is too long"), true};
    StartKeepAwakeIntent intent;
    intent.duration = minutes;
    intent.mode = *keepAwakeMode;
    return {intent.perform(model), false};
}
