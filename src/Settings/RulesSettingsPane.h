// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Rule.h"
#include "Settings/InstalledApps.h"
#include "Style/Animation.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class AppModel;
class EmptyState;
class QMenu;
class QToolButton;
class QVBoxLayout;
class RuleEditorDialog;
class RuleRow;
class SettingsSection;

// The settings window's list of all stored automatic rules, with their live status, and the menu that
// starts a new rule of any kind. Adding and editing happen in the rule editor dialog; saving and
// deleting write the stored list directly.
class RulesSettingsPane : public QWidget {
    Q_OBJECT
  public:
    struct RuleDraft {
        Rule rule;
        bool isNew = false;
    };

    explicit RulesSettingsPane(AppModel& model, QWidget* parent = nullptr);
    ~RulesSettingsPane() override;

    void addRule(Rule::Kind kind);
    void edit(const Rule& rule);
    // Replaces the first rule with the same id, else appends; always stored and announced.
    void save(const Rule& rule);
    // Removes every rule with the id; always stored and announced.
    void remove(const QUuid& id);
    void saveAnimated(const Rule& rule);
    void deleteAnimated(const QUuid& id);
    void deleteRow(const Rule& rule);

    // The list animation, chosen from Reduce Motion each time it runs.
    static Animation listAnimation(bool reduceMotion);

    const std::optional<RuleDraft>& draft() const { return current; }
    RuleEditorDialog* editor() const { return dialog; }
    QList<RuleRow*> rows() const { return ruleRows; }
    EmptyState* emptyState() const { return empty; }
    QToolButton* addRuleButton() const { return addButton; }
    QMenu* addRuleMenu() const { return menu; }
    SettingsSection* section() const { return group; }
    // Where the editor's app picker looks; the standard folders unless a test says otherwise.

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // Where the keyboard was in the list: the rule, its row's place and the control.
    struct FocusPlace {
        enum class Control { edit, toggle };
        QUuid id;
        std::optional<qsizetype> index;
        Control control = Control::edit;
    };
    FocusPlace focusPlace() const;
    void restoreFocus(const FocusPlace& place);
    void tintAddButton();
    void present(RuleDraft draft);
    void rebuild();
    void refresh();
    void animateIn(QWidget* row);
    void fadeOut(RuleRow* row);

    AppModel& model;
    std::optional<RuleDraft> current;
    QPointer<RuleEditorDialog> dialog;
    InstalledApps::Sources appSources = InstalledApps::Sources::standard();
    QList<Rule> shownRules;
    bool animateNext = false;

    QVBoxLayout* column = nullptr;
    SettingsSection* group = nullptr;
    EmptyState* empty = nullptr;
    QList<RuleRow*> ruleRows;
    QToolButton* addButton = nullptr;
    QMenu* menu = nullptr;
};
