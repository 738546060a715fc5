// SPDX-License-Identifier: MIT
#include "Engine/Defaults.h"

#include "Base/Log.h"

UserDefaults& Defaults::standardStore() {
    static UserDefaults store(UserDefaults::standardFilePath());
    return store;
}

QList<Rule> Defaults::decoded(const DefaultsKey<QList<Rule>>& key) const {
    const auto data = value<QByteArray>(key.name);
    if (!data) return key.defaultValue;
    QString error;
    const auto rules = Rule::decodeList(*data, &error);
    if (!rules) {
        qCCritical(Log::app, "Unreadable setting %s: %s", qPrintable(key.name), qPrintable(error));
        return key.defaultValue;
    }
    return *rules;
}

void Defaults::encode(const QList<Rule>& rules, const DefaultsKey<QList<Rule>>& key) {
    write(Rule::encodeList(rules), key.name);
}

void Defaults::removeAll() {
    const auto all = storage->dictionaryRepresentation();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("vellmora_")) && !storage->removeObject(it.key()))
            logWriteFailure(it.key());
}

void Defaults::logWriteFailure(const QString& key) const {
    qCCritical(Log::app, "Could not store %s: %s", qPrintable(key), qPrintable(storage->writeError()));
}
