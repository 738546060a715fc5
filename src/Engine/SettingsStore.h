// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Defaults.h"
#include "Engine/DefaultsKey.h"
#include "Engine/DurationPreset.h"
#include "Engine/LeftClickAction.h"
#include "Engine/PowerSession.h"
#include "Engine/Rule.h"
#include "Engine/Shortcut.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <tuple>

// Every setting of the application, read once at creation and kept in memory. Each assignment is handed
// to the settings file, which writes it at once on its own thread, and then reported through edited(),
// even when the value is unchanged; stateChanged() tells views only of real changes.
class SettingsStore : public QObject {
    Q_OBJECT
  public:
    // The settings, one line each. A new one is a line here and in allKeys(), its control's binding in its
    // pane, and its reaction (if any) in the application model.
    static inline const DefaultsKey<DurationPreset> defaultDurationKey{
        QStringLiteral("vellmora_defaultDuration"), DurationPreset::indefinite};
    static inline const DefaultsKey<PowerSession::Mode> modeKey{QStringLiteral("vellmora_mode"),
                                                                PowerSession::Mode::display};
    static inline const DefaultsKey<LeftClickAction> leftClickActionKey{
        QStringLiteral("vellmora_leftClickAction"), LeftClickAction::toggle};
    static inline const DefaultsKey<bool> showTimeInPanelKey{QStringLiteral("vellmora_showTimeInPanel"), true,
                                                             QStringLiteral("vellmora_showTimeInMenuBar")};
    static inline const DefaultsKey<bool> tintIconWhenActiveKey{QStringLiteral("vellmora_tintIconWhenActive"),
                                                                true};
    static inline const DefaultsKey<QList<Rule>> rulesKey{QStringLiteral("vellmora_rules"), {}};
    static inline const DefaultsKey<bool> batteryGuardEnabledKey{
        QStringLiteral("vellmora_batteryGuardEnabled"), true};
    // Any stored integer is used as it is; the Safety pane offers 5…50.
    static inline const DefaultsKey<qint64> batteryThresholdKey{QStringLiteral("vellmora_batteryThreshold"),
                                                                20};
    static inline const DefaultsKey<bool> respectLowPowerModeKey{
        QStringLiteral("vellmora_respectLowPowerMode"), true};
    static inline const DefaultsKey<bool> warnBeforeEndKey{QStringLiteral("vellmora_warnBeforeEnd"), true};
    // Ctrl+Alt+Super+W.
    static inline const DefaultsKey<QString> shortcutKey{QStringLiteral("vellmora_globalShortcut"),
                                                         QStringLiteral("Ctrl+Alt+Super+KEY_W")};
    static inline const DefaultsKey<bool> hasCompletedOnboardingKey{
        QStringLiteral("vellmora_hasCompletedOnboarding"), false};
    // The settings window's frame (QWidget::saveGeometry), kept with the settings and reset with them.
    static inline const DefaultsKey<QByteArray> settingsWindowFrameKey{
        QStringLiteral("vellmora_settingsWindowFrame"), {}, {}, false};

    // Every key, in the order a reset assigns them.
    static auto allKeys() {
        return std::tie(defaultDurationKey, modeKey, leftClickActionKey, showTimeInPanelKey,
                        tintIconWhenActiveKey, rulesKey, batteryGuardEnabledKey, batteryThresholdKey,
                        respectLowPowerModeKey, warnBeforeEndKey, shortcutKey, hasCompletedOnboardingKey,
                        settingsWindowFrameKey);
    }

    // Reads every setting; writes nothing.
    // Edits made to the file by hand are read in as they happen and before every write; one that changes a
    // value is reported through both signals, as an assignment is.
    explicit SettingsStore(Defaults defaults);

    const Defaults& defaults() const { return store; }

    template <class T> T value(const DefaultsKey<T>& key) const {
        return values.value(key.name).template value<T>();
    }
    // Stores the value and has it written under its key; then edited(), and stateChanged() if it differs
    // (neither for a key that is not announced).
    // A hand edit not yet seen is read in by the write itself, before it replaces the file.
    template <class T> void setValue(const DefaultsKey<T>& key, const T& value) {
        const bool differs = !(this->value(key) == value);
        values.insert(key.name, QVariant::fromValue(value));
        persist(key, value);
        if (key.announced) finishWrite(differs);
    }

    DurationPreset defaultDuration() const { return value(defaultDurationKey); }
    PowerSession::Mode mode() const { return value(modeKey); }
    LeftClickAction leftClickAction() const { return value(leftClickActionKey); }
    bool showTimeInPanel() const { return value(showTimeInPanelKey); }
    bool tintIconWhenActive() const { return value(tintIconWhenActiveKey); }
    QList<Rule> rules() const { return value(rulesKey); }
    bool batteryGuardEnabled() const { return value(batteryGuardEnabledKey); }
    qint64 batteryThreshold() const { return value(batteryThresholdKey); }
    bool respectLowPowerMode() const { return value(respectLowPowerModeKey); }
    bool warnBeforeEnd() const { return value(warnBeforeEndKey); }
    QString shortcutRawValue() const { return value(shortcutKey); }
    bool hasCompletedOnboarding() const { return value(hasCompletedOnboardingKey); }

    void setDefaultDuration(DurationPreset v) { setValue(defaultDurationKey, v); }
    void setMode(PowerSession::Mode v) { setValue(modeKey, v); }
    void setLeftClickAction(LeftClickAction v) { setValue(leftClickActionKey, v); }
    void setShowTimeInPanel(bool v) { setValue(showTimeInPanelKey, v); }
    void setTintIconWhenActive(bool v) { setValue(tintIconWhenActiveKey, v); }
    void setRules(const QList<Rule>& v) { setValue(rulesKey, v); }
    void setBatteryGuardEnabled(bool v) { setValue(batteryGuardEnabledKey, v); }
    void setBatteryThreshold(qint64 v) { setValue(batteryThresholdKey, v); }
    void setRespectLowPowerMode(bool v) { setValue(respectLowPowerModeKey, v); }
    void setWarnBeforeEnd(bool v) { setValue(warnBeforeEndKey, v); }
    void setShortcutRawValue(const QString& v) { setValue(shortcutKey, v); }
    void setHasCompletedOnboarding(bool v) { setValue(hasCompletedOnboardingKey, v); }

    // An edit of the list in place (replace or append one rule): always announced as a change.
    void editRules(const std::function<void(QList<Rule>&)>& edit);

    // The shortcut the stored text names; none for the empty text or a text that does not parse.
    std::optional<Shortcut> shortcut() const;
    // None stores the empty text.
    void setShortcut(const std::optional<Shortcut>& value);

    // Removes the program's keys, assigns every default through the write rules, and removes the keys
    // again, so nothing of ours stays stored.
    void resetToDefaults();

  signals:
    // Work was done: after every assignment, even of an equal value (reset included), and after a hand
    // edit of the file that changed a value was read in. The application model acts on it.
    void edited();
    // A stored value differs from before.
    void stateChanged();

  private:
    template <class T> void persist(const DefaultsKey<T>& key, const T& value) {
        if constexpr (std::is_same_v<T, QList<Rule>>) {
            keepUnreadableRules();
            store.encode(value, key);
        } else {
            store.write(value, key.name);
        }
        if (!key.formerName.isEmpty()) store.remove(key.formerName);
    }
    template <class T> T stored(const DefaultsKey<T>& key);
    void finishWrite(bool differs);
    // Reads the settings whose keys are listed (all when none); whether an announced value changed.
    bool readSettings(const QStringList& only);
    void readExternalEdit(const QStringList& keys);
    void takeExternalEdits();
    void logSetAside(const SettingsFile::SetAside& aside) const;
    void keepUnreadableRules();

    Defaults store;
    // Each setting's value under its key's name.
    QHash<QString, QVariant> values;
    bool rulesUnreadable = false; // something is stored under the rules' key that did not decode
};
