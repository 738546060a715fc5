// SPDX-License-Identifier: MIT
#include "Shell/WindowShortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

namespace {
// Gives a window its key commands by attaching one QAction per key sequence; install sends the
// caller's two functions and its own close through the same helper.
void add(QWidget* window, const QKeySequence& keys, std::function<void()> run) {
    auto* action = new QAction(window);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, [run = std::move(run)] {
        // An Actions member left empty makes its key do nothing, where calling an empty
        // std::function would throw.
        if (run) run();
    });
    window->addAction(action);
}
} // namespace

namespace WindowShortcuts {

void install(QWidget* window, const Actions& actions) {
    add(window, QKeySequence(Qt::CTRL | Qt::Key_Comma), actions.openSettings);
    add(window, QKeySequence(Qt::CTRL | Qt::Key_W), [window = QPointer<QWidget>(window)] {
        if (window) window->close();
    });
    add(window, QKeySequence(Qt::CTRL | Qt::Key_Q), actions.terminate);
}

} // namespace WindowShortcuts
