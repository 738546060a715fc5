// SPDX-License-Identifier: MIT
#include "Blocks/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Builds the menu bar by turning titles, shortcuts and callbacks into actions and grouping them
// into menus. Each action is a child of the bar, which also serves as the context of its
// connection, so both end with the bar. The edit and window items look up their target when they
// are triggered, not when they are built.
QAction* item(const QString& title, const QKeySequence& keys, std::function<void()> run, QObject* parent) {
    auto* action = new QAction(title, parent);
    if (!keys.isEmpty()) action->setShortcut(keys);
    // Calling an empty std::function throws, so an item without a callback is disabled instead of
    // connected.
    if (run)
        QObject::connect(action, &QAction::triggered, parent, [run = std::move(run)] { run(); });
    else
        action->setEnabled(false);
    return action;
}

QAction* separator(QObject* parent) {
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}

// The edit items travel to the focused text field, as a responder chain would.
template <class Op> std::function<void()> toFocused(Op op) {
    // The operation is a generic lambda compiled for all three editor classes, so the method it
    // calls must exist under the same name in each. With the focus on another kind of widget, or
    // on none, every cast gives null and the item does nothing.
    return [op] {
        QWidget* w = QApplication::focusWidget();
        if (auto* l = qobject_cast<QLineEdit*>(w))
            op(l);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            op(t);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            op(p);
    };
}

void closeActiveWindow() {
    // There is no active window while another application has the focus, hence the null check.
    if (QWidget* w = QApplication::activeWindow()) w->close();
}

void minimizeActiveWindow() {
    if (QWidget* w = QApplication::activeWindow()) w->showMinimized();
}

} // namespace

namespace MainMenu {

QMenu* submenuItem(const QString& title, const QList<QAction*>& items, QMenuBar* bar) {
    QMenu* menu = bar->addMenu(title);
    // The menu only lists the actions and does not take ownership, so the caller must give them a
    // parent.
    menu->addActions(items);
    return menu;
}

QMenuBar* make(const Actions& actions, QWidget* parent) {
    // Without a parent the caller owns the bar and has to delete it. The callbacks are copied into
    // the items, so the Actions struct may go away after this call, but whatever they capture must
    // outlive the bar.
    auto* bar = new QMenuBar(parent);
    submenuItem(
        QObject::tr("Vellmora"),
        {item(QObject::tr("About Vellmora"), {}, actions.openAbout, bar), separator(bar),
         item(QObject::tr("Settings\u2026"), QKeySequence(Qt::CTRL | Qt::Key_Comma), actions.openSettings,
              bar),
         separator(bar),
         item(QObject::tr("Quit Vellmora"), QKeySequence(Qt::CTRL | Qt::Key_Q), actions.terminate, bar)},
        bar);
    submenuItem(QObject::tr("Edit"),
                {item(QObject::tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                      toFocused([](auto* w) { w->undo(); }), bar),
                 item(QObject::tr("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                      toFocused([](auto* w) { w->redo(); }), bar),
                 separator(bar),
                 item(QObject::tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X),
                      toFocused([](auto* w) { w->cut(); }), bar),
                 item(QObject::tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                      toFocused([](auto* w) { w->copy(); }), bar),
                 item(QObject::tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                      toFocused([](auto* w) { w->paste(); }), bar),
                 item(QObject::tr("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A),
                      toFocused([](auto* w) { w->selectAll(); }), bar)},
                bar);
    submenuItem(
        QObject::tr("Window"),
        {item(QObject::tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), closeActiveWindow, bar),
         item(QObject::tr("Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M), minimizeActiveWindow, bar)},
        bar);
    return bar;
}

} // namespace MainMenu
