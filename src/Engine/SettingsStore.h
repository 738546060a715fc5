// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Defaults.h"
#include "Engine/DefaultsKey.h"
#include "Engine/DurationPreset.h"
#include "Engine/LeftClickAction.h"
#include "Engine/PowerSession.h"
#include "Engine/Rule.h"
#include "Engine/Shortcut.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Every setting of the application, read once at creation and kept in memory. Each assignment is written
// to user defaults at once and then reported through edited(), even when the value is unchanged;
// stateChanged() tells views only of real changes.
class SettingsStore : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* defaultDurationKey = "vellmora_defaultDuration";
    static constexpr const char* modeKey = "vellmora_mode";
    static constexpr const char* leftClickActionKey = "vellmora_leftClickAction";
    static constexpr const char* showTimeInPanelKey = "vellmora_showTimeInMenuBar";
    static constexpr const char* tintIconWhenActiveKey = "vellmora_tintIconWhenActive";
    static constexpr const char* batteryGuardEnabledKey = "vellmora_batteryGuardEnabled";
    static constexpr const char* batteryThresholdKey = "vellmora_batteryThreshold";
    static constexpr const char* respectLowPowerModeKey = "vellmora_respectLowPowerMode";
    static constexpr const char* warnBeforeEndKey = "vellmora_warnBeforeEnd";
    static constexpr const char* hasCompletedOnboardingKey = "vellmora_hasCompletedOnboarding";
    static const DefaultsKey<QList<Rule>>& rulesKey();
    static const DefaultsKey<QString>& shortcutKey();

    // Reads every setting; writes nothing.
    // Edits made to the file by hand are read in as they happen and before every write; one that changes a
    // value is reported through both signals, as an assignment is.
    explicit SettingsStore(Defaults defaults);

    const Defaults& defaults() const { return store; }

    DurationPreset defaultDuration() const { return defaultDuration_; }
    PowerSession::Mode mode() const { return mode_; }
    LeftClickAction leftClickAction() const { return leftClickAction_; }
    bool showTimeInPanel() const { return showTimeInPanel_; }
    bool tintIconWhenActive() const { return tintIconWhenActive_; }
    const QList<Rule>& rules() const { return rules_; }
    bool batteryGuardEnabled() const { return batteryGuardEnabled_; }
    qint64 batteryThreshold() const { return batteryThreshold_; }
    bool respectLowPowerMode() const { return respectLowPowerMode_; }
    bool warnBeforeEnd() const { return warnBeforeEnd_; }
    QString shortcutRawValue() const { return shortcutRawValue_; }
    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }

    void setDefaultDuration(DurationPreset value);
    void setMode(PowerSession::Mode value);
    void setLeftClickAction(LeftClickAction value);
    void setShowTimeInPanel(bool value);
    void setTintIconWhenActive(bool value);
    void setRules(const QList<Rule>& value);
    void setBatteryGuardEnabled(bool value);
    void setBatteryThreshold(qint64 value);
    void setRespectLowPowerMode(bool value);
    void setWarnBeforeEnd(bool value);
    void setShortcutRawValue(const QString& value);
    void setHasCompletedOnboarding(bool value);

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
    template <class T> void write(T& field, const T& value, const QString& key) {
        takeExternalEdits();
        const bool differs = !(field == value);
        field = value;
        store.write(value, key);
        finishWrite(differs);
    }
    void finishWrite(bool differs);
    // Reads the settings whose keys are listed (all when none); whether any value changed.
    bool readSettings(const QStringList& only);
    void readExternalEdit(const QStringList& keys);
    void takeExternalEdits();
    void logSetAside(const SettingsFile::SetAside& aside) const;
    void keepUnreadableRules();

    Defaults store;
    // Initialised, since the first read compares with the fields.
    DurationPreset defaultDuration_ = DurationPreset::indefinite;
    PowerSession::Mode mode_ = PowerSession::Mode::display;
    LeftClickAction leftClickAction_ = LeftClickAction::toggle;
    bool showTimeInPanel_ = true;
    bool tintIconWhenActive_ = true;
    QList<Rule> rules_;
    bool rulesUnreadable = false; // something is stored under the rules' key that did not decode
    bool batteryGuardEnabled_ = true;
    qint64 batteryThreshold_ = 20;
    bool respectLowPowerMode_ = true;
    bool warnBeforeEnd_ = true;
    QString shortcutRawValue_;
    bool hasCompletedOnboarding_ = false;
};
