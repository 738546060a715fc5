// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AutostartAccess.h"
#include "Engine/SettingsPane.h"

#include <QWidget>
#include <map>

class AppModel;
class PaneLabel;
class QListWidget;
class QStackedWidget;
class SettingsNavigation;

// The content of the settings window: the sidebar of the four panes and the chosen pane, 680 × 480 at
// first and down to a minimum that fits small or highly scaled screens, the panes scrolling. The
// sidebar's selection and the navigation object follow each other.
class SettingsView : public QWidget {
    Q_OBJECT
  public:
    SettingsView(SettingsNavigation& navigation, AppModel& model, AutostartAccess autostart = {},
                 QWidget* parent = nullptr);

    static constexpr int width = 680;
    static constexpr int height = 480;
    static constexpr int minimumWidth = 520;
    static constexpr int minimumHeight = 320;
    static constexpr int sidebarWidth = 190;

    QSize sizeHint() const override { return {width, height}; }

    QListWidget* sidebar() const { return list; }
    PaneLabel* titleLabel() const { return title; }
    // The pane on screen and its view (built on first use).
    SettingsPane shownPane() const;
    QWidget* paneView(SettingsPane pane);

  signals:
    // The About pane's reset was confirmed.
    void resetRequested();

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void buildSidebar();
    void follow();
    QWidget* makePane(SettingsPane pane);

    SettingsNavigation& navigation;
    AppModel& model;
    AutostartAccess autostart; // handed to the General pane when it is built
    QListWidget* list;
    PaneLabel* title;
    QStackedWidget* stack;
    std::map<SettingsPane, QWidget*> panes;
};
