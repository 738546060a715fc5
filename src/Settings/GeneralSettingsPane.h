// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AutostartAccess.h"
#include "Engine/PanelPresence.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppModel;
class QAbstractButton;
class QComboBox;
class SettingsSection;
class ShortcutRecorder;

// The first pane: launch at login, the global shortcut, the default duration and mode, and the status
// item's behaviour. Every control but the login switch writes the settings store at once; the login
// switch mirrors the login-item registration.
class GeneralSettingsPane : public QWidget {
    Q_OBJECT
  public:
    explicit GeneralSettingsPane(AppModel& model, AutostartAccess autostart = {}, QWidget* parent = nullptr);

    void refreshLoginItemState();
    bool launchAtLogin() const { return launchAtLoginValue; }

    QAbstractButton* launchAtLoginSwitch() const { return launchSwitch; }
    SettingsSection* loginSection() const { return login; }
    SettingsSection* shortcutSection() const { return shortcut; }
    SettingsSection* panelIconSection() const { return panelIcon; }
    // What the panel icon section's footer says for what the panel does with the item.
    static QString panelIconFooter(const PanelPresence& presence);
    QWidget* shortcutInUseLabel() const { return inUse; }
    ShortcutRecorder* shortcutRecorder() const { return recorder; }
    QComboBox* defaultDurationPicker() const { return duration; }
    QComboBox* modePicker() const { return mode; }
    QComboBox* leftClickPicker() const { return leftClick; }
    QAbstractButton* showTimeSwitch() const { return showTime; }
    QAbstractButton* tintIconSwitch() const { return tintIcon; }

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    SettingsSection* buildLoginSection();
    SettingsSection* buildShortcutSection();
    SettingsSection* buildKeepAwakeSection();
    SettingsSection* buildPanelSection();
    void setLaunchAtLoginValue(bool value);
    void launchAtLoginChanged(bool value);
    void readStore();

    AppModel& model;
    AutostartAccess autostart;
    bool launchAtLoginValue;
    SettingsSection* login = nullptr;
    SettingsSection* shortcut = nullptr;
    SettingsSection* panelIcon = nullptr;
    QAbstractButton* launchSwitch = nullptr;
    QWidget* inUse = nullptr;
    ShortcutRecorder* recorder = nullptr;
    QComboBox* duration = nullptr;
    QComboBox* mode = nullptr;
    QComboBox* leftClick = nullptr;
    QAbstractButton* showTime = nullptr;
    QAbstractButton* tintIcon = nullptr;
};
