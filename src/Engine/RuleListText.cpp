// SPDX-License-Identifier: MIT
#include "Engine/RuleListText.h"

#include <QJsonArray>

RuleListText::Rendered RuleListText::render(const Rule& rule) {
    const QJsonObject json = rule.toJson();
    return {rule, json, SettingsText::elementText(json)};
}

SettingsText::Entry RuleListText::entry(const QList<Rule>& rules) {
    QHash<QUuid, Rendered> kept;
    kept.reserve(rules.size());
    QJsonArray array;
    QList<QByteArray> texts;
    texts.reserve(rules.size());
    for (const Rule& rule : rules) {
        // Two rules may share an id in a file edited by hand; each is compared in full.
        const auto known = byId.constFind(rule.id);
        const Rendered rendered = known != byId.constEnd() && known->rule == rule ? *known : render(rule);
        array.append(rendered.json);
        texts.append(rendered.text);
        kept.insert(rule.id, rendered);
    }
    byId = std::move(kept);
    return SettingsText::array(array, texts);
}
