// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Rule.h"
#include "Settings/AppPickerDialog.h"
#include "Settings/EditDialog.h"
#include "Settings/InstalledApps.h"

#include <QPointer>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTimeEdit;
class SettingsSection;
class SwitchToggle;
class WeekdayPicker;

// The dialog in which the user sets up one automatic rule. It edits its own copy; "Add Rule" or "Save"
// hands the copy on with saved(), "Delete Rule" says deleted(), and every other way out drops it. The kind
// stays as it came.
class RuleEditorDialog : public EditDialog {
    Q_OBJECT
  public:
    // A new rule is not in the list yet, so it has no "Delete Rule".
    RuleEditorDialog(Rule rule, bool isNew, QWidget* parent = nullptr,
                     InstalledApps::Sources sources = InstalledApps::Sources::standard(),
                     bool tellsFrontmostApp = true);

    const Rule& rule() const { return working; }
    bool isNew() const { return fresh; }

    static int preferredHeight(const Rule& rule);
    static bool isIncomplete(const Rule& rule);
    static QString modeText(PowerSession::Mode mode);
    static QString cpuText(qint64 threshold);

    void removeApp(const AppRef& app);
    // Opens the app picker over the editor; its "Done" replaces the rule's apps.
    AppPickerDialog* chooseApps();
    bool isPickingApps() const { return !picker.isNull(); }

    QPushButton* deleteButton() const { return remove; }
    QPushButton* chooseAppsButton() const { return chooseButton; }
    QList<QAbstractButton*> removeAppButtons() const { return removeButtons; }
    QSpinBox* networkStepper() const { return stepper; }
    QSlider* cpuSlider() const { return slider; }
    QLabel* cpuValue() const { return cpuLabel; }
    WeekdayPicker* weekdayPicker() const { return days; }
    QTimeEdit* startPicker() const { return start; }
    QTimeEdit* endPicker() const { return end; }
    QComboBox* modePicker() const { return mode; }
    SwitchToggle* enabledToggle() const { return enabled; }
    QWidget* form() const;
    SettingsSection* appsBlock() const { return appsGroup; }

  signals:
    void saved(const Rule& rule);
    void deleted(const QUuid& id);

  private:
    void buildForm();
    QWidget* kindSection(QWidget* parent);
    QWidget* appsSection(QWidget* parent);
    QWidget* networkSection(QWidget* parent);
    QWidget* cpuSection(QWidget* parent);
    QWidget* scheduleSection(QWidget* parent);
    QWidget* behaviorSection(QWidget* parent);
    void ruleChanged();

    Rule working;
    bool fresh;
    InstalledApps::Sources sources;
    bool tellsFrontmost = true;
    SettingsSection* appsGroup = nullptr;

    QScrollArea* scroll = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* chooseButton = nullptr;
    QList<QAbstractButton*> removeButtons;
    QSpinBox* stepper = nullptr;
    QSlider* slider = nullptr;
    QLabel* cpuLabel = nullptr;
    WeekdayPicker* days = nullptr;
    QTimeEdit* start = nullptr;
    QTimeEdit* end = nullptr;
    QComboBox* mode = nullptr;
    SwitchToggle* enabled = nullptr;
    QPointer<AppPickerDialog> picker;
};
