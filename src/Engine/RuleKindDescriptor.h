// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Rule.h"
#include "Engine/Sensors.h"

#include <optional>

// Everything that differs between the kinds of rule, one row per kind in RuleKindDescriptor.cpp. Code that
// varies by kind reads these fields, or switches over Section or Sensor, rather than naming kinds.
struct RuleKindDescriptor {
    // The fields of the rule a kind reads, and with them the controls its editor shows.
    enum class Section { none, apps, network, cpu, schedule };
    // What the kind's condition is decided from.
    enum class Sensor { runningApps, frontmostApp, powerSource, displays, networkSamples, cpuSamples, clock };

    Rule::Kind kind;
    const char* rawValue;
    // Source texts, translated in the "Rule" context. ruleTitle takes the apps summary as %1 for the
    // app sections; detail is the whole text for Section::none and takes the threshold as %1 for the
    // threshold sections (the other sections build their detail from the fields).
    const char* title;
    const char* explanation;
    const char* ruleTitle;
    const char* detail;
    const char* symbolName;
    // Names an active rule's session; %1 is the app holding it for the app sections. Not translated:
    // it goes into lock names and the log.
    const char* reason;
    Section section;
    Sensor sensor;

    // Whether the rule has what its condition needs (apps, weekdays) to be tested at all.
    bool isComplete(const Rule& rule) const;
    // Whether these sensors give what the condition is decided from; a desktop may not tell every one.
    bool canHoldWith(const Sensors& sensors) const;
    // The threshold a sampled kind compares against.
    std::optional<qint64> threshold(const Rule& rule) const;

    static const RuleKindDescriptor& of(Rule::Kind kind);
};
