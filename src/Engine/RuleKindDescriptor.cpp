// SPDX-License-Identifier: MIT
#include "Engine/RuleKindDescriptor.h"

#include <QtGlobal>
#include <array>

namespace {

using Section = RuleKindDescriptor::Section;
using Sensor = RuleKindDescriptor::Sensor;
using Kind = Rule::Kind;

// In the order of Rule::allKinds; the checks below hold the two together.
constexpr std::array<RuleKindDescriptor, 7> descriptors{{
    {Kind::appsRunning, "appsRunning", QT_TRANSLATE_NOOP("Rule", "While Apps Are Running"),
     QT_TRANSLATE_NOOP("Rule", "Keeps your computer awake while any of the chosen apps is open."),
     QT_TRANSLATE_NOOP("Rule", "While %1 is running"), nullptr, "application-x-executable-symbolic",
     "%1 is running", Section::apps, Sensor::runningApps},
    {Kind::appFrontmost, "appFrontmost", QT_TRANSLATE_NOOP("Rule", "While an App Is Frontmost"),
     QT_TRANSLATE_NOOP("Rule", "Keeps your computer awake while one of the chosen apps is in front."),
     QT_TRANSLATE_NOOP("Rule", "While %1 is frontmost"), nullptr, "focus-windows-symbolic", "%1 is frontmost",
     Section::apps, Sensor::frontmostApp},
    {Kind::powerAdapter, "powerAdapter", QT_TRANSLATE_NOOP("Rule", "While on Power Adapter"),
     QT_TRANSLATE_NOOP("Rule", "Keeps your computer awake whenever it is plugged in."),
     QT_TRANSLATE_NOOP("Rule", "While on power adapter"),
     QT_TRANSLATE_NOOP("Rule", "Whenever the computer is plugged in"), "ac-adapter-symbolic",
     "On power adapter", Section::none, Sensor::powerSource},
    {Kind::externalDisplay, "externalDisplay",
     QT_TRANSLATE_NOOP("Rule", "While an External Display Is Connected"),
     QT_TRANSLATE_NOOP("Rule",
                       "Keeps your computer awake while a display other than the built-in one is connected."),
     QT_TRANSLATE_NOOP("Rule", "While an external display is connected"),
     QT_TRANSLATE_NOOP("Rule", "While a monitor is attached"), "video-display-symbolic",
     "External display connected", Section::none, Sensor::displays},
    {Kind::network, "network", QT_TRANSLATE_NOOP("Rule", "While Downloading"),
     QT_TRANSLATE_NOOP("Rule",
                       "Keeps your computer awake while data moves faster than the threshold, and for a "
                       "minute after it slows down."),
     QT_TRANSLATE_NOOP("Rule", "While downloading"), QT_TRANSLATE_NOOP("Rule", "Faster than %1 KB/s"),
     "folder-download-symbolic", "Network busy", Section::network, Sensor::networkSamples},
    {Kind::cpu, "cpu", QT_TRANSLATE_NOOP("Rule", "While the CPU Is Busy"),
     QT_TRANSLATE_NOOP("Rule",
                       "Keeps your computer awake while the processor is busier than the threshold, for "
                       "example during builds or renders."),
     QT_TRANSLATE_NOOP("Rule", "While the CPU is busy"), QT_TRANSLATE_NOOP("Rule", "Busier than %1 %"),
     "cpu-symbolic", "CPU busy", Section::cpu, Sensor::cpuSamples},
    {Kind::schedule, "schedule", QT_TRANSLATE_NOOP("Rule", "During Scheduled Hours"),
     QT_TRANSLATE_NOOP("Rule",
                       "Keeps your computer awake on the chosen days between the start and end time."),
     QT_TRANSLATE_NOOP("Rule", "During scheduled hours"), nullptr, "x-office-calendar-symbolic",
     "Scheduled hours", Section::schedule, Sensor::clock},
}};

// Evaluated at compile time. It checks that row i describes allKinds[i] and that this kind has the
// enum value i, which is what lets of() index the table directly.
constexpr bool inKindOrder() {
    // The sizes are compared first because the loop uses one index for both arrays.
    if (descriptors.size() != Rule::allKinds.size()) return false;
    for (size_t i = 0; i < descriptors.size(); ++i)
        if (descriptors[i].kind != Rule::allKinds[i] || size_t(Rule::allKinds[i]) != i) return false;
    return true;
}
// Adding a kind therefore means extending the enum, allKinds and the table at the same position; a
// row that is missing or out of place stops the build.
static_assert(inKindOrder(), "one descriptor per kind, in the order of Rule::allKinds and of the enum");

} // namespace

// A plain lookup by enum value: Kind::network is 4, so it gets the fifth row. The reference points
// into a constant table and stays valid for the whole run. `kind` must be one of the enumerators,
// since the index is not checked.
const RuleKindDescriptor& RuleKindDescriptor::of(Rule::Kind kind) {
    return descriptors[size_t(kind)];
}

// RulesEngine::evaluate asks this before it tests the condition, so an app rule without apps or a
// schedule without weekdays does not become active. The threshold sections are complete at once
// because their numbers have defaults, 200 and 40.
bool RuleKindDescriptor::isComplete(const Rule& rule) const {
    switch (section) {
    case Section::apps:
        return !rule.apps.isEmpty();
    case Section::schedule:
        return !rule.schedule.weekdays.isEmpty();
    case Section::none:
    case Section::network:
    case Section::cpu:
        return true;
    }
    // Reached just for a value outside the enum. The switch has no default label, so a compiler
    // can warn when a new section is not handled; the same goes for the two switches below.
    return true;
}

// Only the frontmost app depends on what the desktop tells. When this is false,
// RulesEngine::status shows the rule as disabled instead of waiting.
bool RuleKindDescriptor::canHoldWith(const Sensors& sensors) const {
    switch (sensor) {
    case Sensor::frontmostApp:
        return sensors.tellsFrontmostApp();
    case Sensor::runningApps:
    case Sensor::powerSource:
    case Sensor::displays:
    case Sensor::networkSamples:
    case Sensor::cpuSamples:
    case Sensor::clock:
        return true;
    }
    return true;
}

// Having a value is also the mark of a sampled kind: RulesEngine::update creates a detector for
// each enabled rule that gets one here and skips the rest. Rule::detail dereferences the result
// for the network and cpu sections, so both must go on returning a value.
std::optional<qint64> RuleKindDescriptor::threshold(const Rule& rule) const {
    switch (section) {
    case Section::network:
        return rule.networkThreshold;
    case Section::cpu:
        return rule.cpuThreshold;
    case Section::none:
    case Section::apps:
    case Section::schedule:
        return std::nullopt;
    }
    return std::nullopt;
}
