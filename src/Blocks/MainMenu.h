// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The application's menu bar, attached to each of its windows. It keeps no state: the edit and window
// items act on whatever has focus when they are chosen.
namespace MainMenu {

struct Actions {
    std::function<void()> openAbout;    // absent: the item is disabled
    std::function<void()> openSettings; // absent: the item is disabled
    std::function<void()> terminate;
};

QMenuBar* make(const Actions& actions, QWidget* parent = nullptr);
QMenu* submenuItem(const QString& title, const QList<QAction*>& items, QMenuBar* bar);

} // namespace MainMenu
