// SPDX-License-Identifier: MIT
#include "Engine/SettingsStore.h"

#include "Base/Log.h"

// Keeps the settings in memory in step with the settings file. Reads go from the file through
// stored() into the values map, which the getters answer from; assignments change the map first,
// then the file, and then emit the signals. Edits made outside arrive as a list of keys and take
// the same reading path. A rule list that did not decode sets a flag on reading, and the next
// write of the rules acts on it by copying the file first.
SettingsStore::SettingsStore(Defaults defaults) : store(defaults) {
    // The connection to keptAside is made only further down, so a file set aside while the store
    // was being opened has to be logged here.
    if (const auto& aside = store.store().setAside()) logSetAside(*aside);
    // The empty list reads every key. This has to come before shortcut(), which answers from the
    // values map.
    readSettings({});
    // A shortcut stored in the older "<position>:<bits>" form is written back in the current one.
    if (const auto current = shortcut(); current && current->rawValue() != shortcutRawValue())
        setShortcutRawValue(current->rawValue());
    SettingsFile* file = &store.store();
    connect(file, &SettingsFile::externalChange, this, &SettingsStore::readExternalEdit);
    connect(file, &SettingsFile::keptAside, this, &SettingsStore::logSetAside);
    connect(file, &SettingsFile::writeFailed, this, [](const QStringList& keys, const QString& message) {
        for (const QString& key : keys)
            qCCritical(Log::app, "Could not store %s: %s", qPrintable(key), qPrintable(message));
    });
}

void SettingsStore::logSetAside(const SettingsFile::SetAside& aside) const {
    if (aside.keptAs.isEmpty())
        qCCritical(Log::app,
                   "Unreadable settings file %s (%s); it could not be moved aside and is left alone",
                   qPrintable(store.store().filePath()), qPrintable(aside.reason));
    else
        qCCritical(Log::app, "Unreadable settings file %s (%s); kept as %s",
                   qPrintable(store.store().filePath()), qPrintable(aside.reason), qPrintable(aside.keptAs));
    for (const QString& removed : aside.removedCopies)
        qCInfo(Log::app, "Removed the older kept copy %s", qPrintable(removed));
}

template <class T> T SettingsStore::stored(const DefaultsKey<T>& key) {
    if constexpr (std::is_same_v<T, QList<Rule>>) {
        const auto rules = store.decoded(key);
        // Set anew on every read of the rules, so a list repaired by hand clears the flag and the
        // next write makes no copy.
        rulesUnreadable = !rules;
        if (!rules)
            qCCritical(Log::app, "Unreadable setting %s: %s", qPrintable(key.name),
                       qPrintable(rules.error().message));
        return rules.valueOr(key.defaultValue);
    } else {
        // A renamed key is read under its former name until something is stored under the new one.
        const bool renamed = !key.formerName.isEmpty() && !store.store().object(key.name).isValid();
        return store.value<T>(renamed ? key.formerName : key.name).value_or(key.defaultValue);
    }
}

bool SettingsStore::readSettings(const QStringList& only) {
    bool changed = false;
    const auto read = [&](const auto& key) {
        // A change under the former name counts too, since stored() may still be taking the value
        // from there.
        if (!only.isEmpty() && !only.contains(key.name) &&
            (key.formerName.isEmpty() || !only.contains(key.formerName)))
            return;
        const auto value = stored(key);
        // The comparison has to come before the insert, while the map still holds the old value. A
        // key that is not announced is refreshed but never makes the result true.
        changed = changed || (key.announced && !(this->value(key) == value));
        values.insert(key.name, QVariant::fromValue(value));
    };
    std::apply([&](const auto&... key) { (read(key), ...); }, allKeys());
    return changed;
}

void SettingsStore::readExternalEdit(const QStringList& keys) {
    // An edit that leaves the announced values equal, such as one in spacing only, ends here
    // without a signal.
    if (!readSettings(keys)) return;
    qCInfo(Log::app, "Settings file changed outside the application; read it in");
    emit edited();
    emit stateChanged();
}

void SettingsStore::takeExternalEdits() {
    store.store().reload();
}

void SettingsStore::finishWrite(bool differs) {
    emit edited();
    if (differs) emit stateChanged();
}

void SettingsStore::keepUnreadableRules() {
    // A list that did not decode is what the user wrote; a copy of the file keeps it before ours replaces it.
    if (!rulesUnreadable) return;
    // Cleared before the copy is tried, so one unreadable list leads to one attempt. The write
    // that called this goes ahead even when the copy fails.
    rulesUnreadable = false;
    const auto kept = store.store().keepCopy();
    if (kept)
        qCWarning(Log::app, "The unreadable %s is replaced; the settings file as it was is kept as %s",
                  qPrintable(rulesKey.name), qPrintable(*kept));
    else
        qCWarning(Log::app, "The unreadable %s is replaced; the settings file could not be copied: %s",
                  qPrintable(rulesKey.name), qPrintable(kept.error().message));
}

void SettingsStore::editRules(const std::function<void(QList<Rule>&)>& edit) {
    // The edit works on the list in memory, so hand edits have to be read in first; otherwise a
    // rule just added to the file would be lost when the whole list is written back.
    takeExternalEdits();
    QList<Rule> rules = value(rulesKey);
    edit(rules);
    values.insert(rulesKey.name, QVariant::fromValue(rules));
    persist(rulesKey, rules);
    finishWrite(true);
}

std::optional<Shortcut> SettingsStore::shortcut() const {
    return Shortcut::fromRawValue(shortcutRawValue());
}

void SettingsStore::setShortcut(const std::optional<Shortcut>& value) {
    setShortcutRawValue(value ? value->rawValue() : QString());
}

void SettingsStore::resetToDefaults() {
    store.removeAll();
    std::apply(
        [this](const auto&... key) {
            const auto assign = [this](const auto& key) {
                // Announced keys go through setValue() so that listeners hear of the reset. For
                // the others no signal would follow, so replacing the value in memory is enough.
                if (key.announced)
                    setValue(key, key.defaultValue);
                else
                    values.insert(key.name, QVariant::fromValue(key.defaultValue));
            };
            (assign(key), ...);
        },
        allKeys());
    // The assignments above have just written the announced defaults to the store; this takes them
    // out again.
    store.removeAll();
}
