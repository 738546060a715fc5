// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/SettingsPane.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppModel;
class TrayController;
class QWidget;

// Binds the application model to the panel item: what a click does, the popover's root view, and the
// owl, time and spoken status redrawn from observed state.
class StatusItemController : public QObject {
    Q_OBJECT
  public:
    struct Label {
        bool isActive = false;   // a session is open: the menu offers Stop
        bool looksAwake = false; // and a lock holds: the owl is awake
        bool isTinted = false;
        std::optional<QString> text;
        QString toolTip;
        bool operator==(const Label&) const = default;
    };

    explicit StatusItemController(AppModel& model);
    ~StatusItemController() override;

    void handleClick(bool primary);
    QWidget* makePopoverView();
    void refresh();
    Label makeLabel() const;
    QString statusDescription() const;

    TrayController& tray() { return *bar; }
    const std::optional<Label>& shownLabel() const { return shown; }
    int redrawCount() const { return redraws; }

  signals:
    // The popover asked for a pane.
    void settingsRequested(SettingsPane pane);
    // The item menu's "Settings…" and "Quit Vellmora".
    void settingsWindowRequested();
    void quitRequested();

  private:
    void draw(const Label& label);
    void updateMenu(bool isActive);
    void scheduleRefresh();

    AppModel& model;
    std::unique_ptr<TrayController> bar;
    std::optional<Label> shown;
    int redraws = 0;
    bool refreshPending = false;
};
