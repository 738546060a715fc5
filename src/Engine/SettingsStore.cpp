// SPDX-License-Identifier: MIT
#include "Engine/SettingsStore.h"

#include "Base/Log.h"

namespace {
QString key(const char* name) {
    return QString::fromLatin1(name);
}
} // namespace

const DefaultsKey<QList<Rule>>& SettingsStore::rulesKey() {
    static const DefaultsKey<QList<Rule>> key{QStringLiteral("vellmora_rules"), {}};
    return key;
}

const DefaultsKey<QString>& SettingsStore::shortcutKey() {
    // Ctrl+Alt+Super+W.
    static const DefaultsKey<QString> key{QStringLiteral("vellmora_globalShortcut"),
                                          QStringLiteral("Ctrl+Alt+Super+KEY_W")};
    return key;
}

SettingsStore::SettingsStore(Defaults defaults) : store(defaults) {
    if (const auto& aside = store.store().setAside()) logSetAside(*aside);
    readSettings({});
    // A shortcut stored in the older "<position>:<bits>" form is written back in the current one.
    if (const auto current = shortcut(); current && current->rawValue() != shortcutRawValue_)
        setShortcutRawValue(current->rawValue());
    SettingsFile* file = &store.store();
    connect(file, &SettingsFile::externalChange, this, &SettingsStore::readExternalEdit);
    connect(file, &SettingsFile::keptAside, this, &SettingsStore::logSetAside);
}

void SettingsStore::logSetAside(const SettingsFile::SetAside& aside) const {
    if (aside.keptAs.isEmpty())
        qCCritical(Log::app,
                   "Unreadable settings file %s (%s); it could not be moved aside and is left alone",
                   qPrintable(store.store().filePath()), qPrintable(aside.reason));
    else
        qCCritical(Log::app, "Unreadable settings file %s (%s); kept as %s",
                   qPrintable(store.store().filePath()), qPrintable(aside.reason), qPrintable(aside.keptAs));
}

bool SettingsStore::readSettings(const QStringList& only) {
    bool changed = false;
    const auto read = [&](auto& field, const QString& name, auto value) {
        if (!only.isEmpty() && !only.contains(name)) return;
        changed = changed || !(field == value);
        field = value;
    };
    read(defaultDuration_, key(defaultDurationKey),
         store.value<DurationPreset>(key(defaultDurationKey)).value_or(DurationPreset::indefinite));
    read(mode_, key(modeKey),
         store.enumValue<PowerSession::Mode>(key(modeKey), PowerSession::allModes, PowerSession::rawValue)
             .value_or(PowerSession::Mode::display));
    read(leftClickAction_, key(leftClickActionKey),
         store.enumValue<LeftClickAction>(key(leftClickActionKey), allLeftClickActions, rawValue)
             .value_or(LeftClickAction::toggle));
    read(showTimeInPanel_, key(showTimeInPanelKey),
         store.boolean(key(showTimeInPanelKey)).value_or(true));
    read(tintIconWhenActive_, key(tintIconWhenActiveKey),
         store.boolean(key(tintIconWhenActiveKey)).value_or(true));
    if (only.isEmpty() || only.contains(rulesKey().name)) {
        const auto rules = store.decoded(rulesKey());
        rulesUnreadable = !rules;
        if (!rules)
            qCCritical(Log::app, "Unreadable setting %s: %s", qPrintable(rulesKey().name),
                       qPrintable(rules.error().message));
        read(rules_, rulesKey().name, rules.valueOr(rulesKey().defaultValue));
    }
    read(batteryGuardEnabled_, key(batteryGuardEnabledKey),
         store.boolean(key(batteryGuardEnabledKey)).value_or(true));
    read(batteryThreshold_, key(batteryThresholdKey), store.integer(key(batteryThresholdKey)).value_or(20));
    read(respectLowPowerMode_, key(respectLowPowerModeKey),
         store.boolean(key(respectLowPowerModeKey)).value_or(true));
    read(warnBeforeEnd_, key(warnBeforeEndKey), store.boolean(key(warnBeforeEndKey)).value_or(true));
    read(shortcutRawValue_, shortcutKey().name,
         store.value<QString>(shortcutKey().name).value_or(shortcutKey().defaultValue));
    read(hasCompletedOnboarding_, key(hasCompletedOnboardingKey),
         store.boolean(key(hasCompletedOnboardingKey)).value_or(false));
    return changed;
}

void SettingsStore::readExternalEdit(const QStringList& keys) {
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

void SettingsStore::setDefaultDuration(DurationPreset value) {
    takeExternalEdits();
    const bool changed = defaultDuration_ != value;
    defaultDuration_ = value;
    store.set(value, key(defaultDurationKey));
    finishWrite(changed);
}

void SettingsStore::setMode(PowerSession::Mode value) {
    write(mode_, value, key(modeKey));
}
void SettingsStore::setLeftClickAction(LeftClickAction value) {
    write(leftClickAction_, value, key(leftClickActionKey));
}
void SettingsStore::setShowTimeInPanel(bool value) {
    write(showTimeInPanel_, value, key(showTimeInPanelKey));
}
void SettingsStore::setTintIconWhenActive(bool value) {
    write(tintIconWhenActive_, value, key(tintIconWhenActiveKey));
}
void SettingsStore::setBatteryGuardEnabled(bool value) {
    write(batteryGuardEnabled_, value, key(batteryGuardEnabledKey));
}
void SettingsStore::setBatteryThreshold(qint64 value) {
    write(batteryThreshold_, value, key(batteryThresholdKey));
}
void SettingsStore::setRespectLowPowerMode(bool value) {
    write(respectLowPowerMode_, value, key(respectLowPowerModeKey));
}
void SettingsStore::setWarnBeforeEnd(bool value) {
    write(warnBeforeEnd_, value, key(warnBeforeEndKey));
}
void SettingsStore::setShortcutRawValue(const QString& value) {
    write(shortcutRawValue_, value, shortcutKey().name);
}
void SettingsStore::setHasCompletedOnboarding(bool value) {
    write(hasCompletedOnboarding_, value, key(hasCompletedOnboardingKey));
}

void SettingsStore::keepUnreadableRules() {
    // A list that did not decode is what the user wrote; a copy of the file keeps it before ours replaces it.
    if (!rulesUnreadable) return;
    rulesUnreadable = false;
    const auto kept = store.store().keepCopy();
    if (kept)
        qCWarning(Log::app, "The unreadable %s is replaced; the settings file as it was is kept as %s",
                  qPrintable(rulesKey().name), qPrintable(*kept));
    else
        qCWarning(Log::app, "The unreadable %s is replaced; the settings file could not be copied: %s",
                  qPrintable(rulesKey().name), qPrintable(kept.error().message));
}

void SettingsStore::setRules(const QList<Rule>& value) {
    takeExternalEdits();
    keepUnreadableRules();
    const bool changed = rules_ != value;
    rules_ = value;
    store.encode(rules_, rulesKey());
    finishWrite(changed);
}

void SettingsStore::editRules(const std::function<void(QList<Rule>&)>& edit) {
    takeExternalEdits();
    keepUnreadableRules();
    edit(rules_);
    store.encode(rules_, rulesKey());
    finishWrite(true);
}

std::optional<Shortcut> SettingsStore::shortcut() const {
    return Shortcut::fromRawValue(shortcutRawValue_);
}

void SettingsStore::setShortcut(const std::optional<Shortcut>& value) {
    setShortcutRawValue(value ? value->rawValue() : QString());
}

void SettingsStore::resetToDefaults() {
    store.removeAll();
    setDefaultDuration(DurationPreset::indefinite);
    setMode(PowerSession::Mode::display);
    setLeftClickAction(LeftClickAction::toggle);
    setShowTimeInPanel(true);
    setTintIconWhenActive(true);
    setRules({});
    setBatteryGuardEnabled(true);
    setBatteryThreshold(20);
    setRespectLowPowerMode(true);
    setWarnBeforeEnd(true);
    setShortcutRawValue(shortcutKey().defaultValue);
    setHasCompletedOnboarding(false);
    store.removeAll();
}
