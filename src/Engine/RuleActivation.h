// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerSession.h"

#include <QString>
#include <QUuid>

// What the rules engine hands to the assertion manager: one per rule that should hold now.
struct RuleActivation {
    QUuid ruleID;
    QString reason;
    PowerSession::Mode mode = PowerSession::Mode::system;

    bool operator==(const RuleActivation&) const = default;
};
