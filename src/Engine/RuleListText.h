// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Rule.h"
#include "Platform/SettingsText.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QUuid>

// The rule list as the settings file holds it, kept rule by rule: a change renders again only the rules
// that differ from the last list, so editing one of thousands stays quick on the main thread.
class RuleListText {
  public:
    // The list's entry, the same as SettingsText::entry(Rule::toJsonArray(rules)).
    SettingsText::Entry entry(const QList<Rule>& rules);

  private:
    struct Rendered {
        Rule rule;
        QJsonObject json;
        QByteArray text;
    };
    static Rendered render(const Rule& rule);

    QHash<QUuid, Rendered> byId; // the rules of the last list
};
