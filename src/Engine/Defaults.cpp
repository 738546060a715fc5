// SPDX-License-Identifier: MIT
#include "Engine/Defaults.h"

#include <QJsonArray>
#include <QJsonValue>

// Typed settings access over one settings file, with the rule list as the special case: it is
// written as an entry built by the text helper and read back through whichever decoder fits the
// stored type. A decoding failure reaches the caller as an error; an absent or otherwise typed
// value gives the key's default.
SettingsFile& Defaults::userFile() {
    static SettingsFile store(SettingsFile::standardFilePath());
    return store;
}

Result<QList<Rule>> Defaults::decoded(const DefaultsKey<QList<Rule>>& key) const {
    // A JSON array in the file; older files hold the same JSON as base64 data.
    const QVariant object = storage->object(key.name);
    if (object.typeId() == QMetaType::QByteArray) return Rule::decodeList(object.toByteArray());
    if (object.typeId() == QMetaType::QJsonValue && object.value<QJsonValue>().isArray())
        return Rule::fromJsonArray(object.value<QJsonValue>().toArray());
    return key.defaultValue;
}

void Defaults::encode(const QList<Rule>& rules, const DefaultsKey<QList<Rule>>& key) {
    storage->setEntry(key.name, rulesText.entry(rules));
}

void Defaults::removeAll() {
    const auto all = storage->dictionaryRepresentation();
    // Walks a local copy, so removing keys from the store cannot invalidate the iterators.
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("vellmora_"))) continue;
        storage->removeObject(it.key());
    }
}
