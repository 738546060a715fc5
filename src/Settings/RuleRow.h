// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Rule.h"
#include "Engine/RuleStatus.h"

#include <QWidget>

class PaneLabel;
class QPushButton;
class StatusDot;
class SwitchToggle;

// One stored rule in the Rules pane: its kind's symbol, its title, its status dot with the status word
// and detail, "Edit…" and the enabled switch. A double click edits; the context menu edits or deletes.
class RuleRow : public QWidget {
    Q_OBJECT
  public:
    RuleRow(const Rule& rule, RuleStatus status, QWidget* parent = nullptr);

    const Rule& rule() const { return shown; }
    RuleStatus status() const { return current; }
    void setStatus(RuleStatus status);
    // Said in place of the detail, for a rule this desktop cannot test.
    void setNote(const QString& text);
    static QString statusLine(RuleStatus status, const Rule& rule);

    PaneLabel* titleLabel() const { return title; }
    PaneLabel* statusLabel() const { return line; }
    StatusDot* statusDot() const { return dot; }
    QPushButton* editButton() const { return editor; }
    SwitchToggle* enabledSwitch() const { return toggle; }
    // The context menu's actions, "Edit…" and "Delete", run as the menu would run them.
    void runContextAction(const QString& text);

  signals:
    void editRequested();
    void deleteRequested();
    void enabledToggled(bool on);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Rule shown;
    RuleStatus current;
    QString note;
    PaneLabel* title = nullptr;
    PaneLabel* line = nullptr;
    StatusDot* dot = nullptr;
    QPushButton* editor = nullptr;
    SwitchToggle* toggle = nullptr;
};
