// SPDX-License-Identifier: MIT
#include "Engine/SettingsStore.h"

#include "Engine/Log.h"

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
                                          QStringLiteral("13:1835008")};
    return key;
}

SettingsStore::SettingsStore(Defaults defaults) : store(defaults) {
    if (const auto& aside = store.store().setAside()) {
        if (aside->keptAs.isEmpty())
            qCCritical(Log::app,
                       "Unreadable settings file %s (%s); it could not be moved aside and is left alone",
                       qPrintable(store.store().filePath()), qPrintable(aside->reason));
        else
            qCCritical(Log::app, "Unreadable settings file %s (%s); kept as %s",
                       qPrintable(store.store().filePath()), qPrintable(aside->reason),
                       qPrintable(aside->keptAs));
    }
    defaultDuration_ =
        store.value<DurationPreset>(key(defaultDurationKey)).value_or(DurationPreset::indefinite);
    mode_ = store.enumValue<PowerSession::Mode>(key(modeKey), PowerSession::allModes, PowerSession::rawValue)
                .value_or(PowerSession::Mode::display);
    leftClickAction_ =
        store.enumValue<LeftClickAction>(key(leftClickActionKey), allLeftClickActions, rawValue)
            .value_or(LeftClickAction::toggle);
    showTimeInMenuBar_ = store.boolean(key(showTimeInMenuBarKey)).value_or(true);
    tintIconWhenActive_ = store.boolean(key(tintIconWhenActiveKey)).value_or(true);
    rules_ = store.decoded(rulesKey());
    batteryGuardEnabled_ = store.boolean(key(batteryGuardEnabledKey)).value_or(true);
    batteryThreshold_ = store.integer(key(batteryThresholdKey)).value_or(20);
    respectLowPowerMode_ = store.boolean(key(respectLowPowerModeKey)).value_or(true);
    warnBeforeEnd_ = store.boolean(key(warnBeforeEndKey)).value_or(true);
    shortcutRawValue_ = store.value<QString>(shortcutKey().name).value_or(shortcutKey().defaultValue);
    hasCompletedOnboarding_ = store.boolean(key(hasCompletedOnboardingKey)).value_or(false);
}

void SettingsStore::finishWrite(bool changed) {
    if (onChange) onChange();
    if (changed) notifyObservers();
}

void SettingsStore::setDefaultDuration(DurationPreset value) {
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
void SettingsStore::setShowTimeInMenuBar(bool value) {
    write(showTimeInMenuBar_, value, key(showTimeInMenuBarKey));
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

void SettingsStore::setRules(const QList<Rule>& value) {
    const bool changed = rules_ != value;
    rules_ = value;
    store.encode(rules_, rulesKey());
    finishWrite(changed);
}

void SettingsStore::editRules(const std::function<void(QList<Rule>&)>& edit) {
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
    setShowTimeInMenuBar(true);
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
