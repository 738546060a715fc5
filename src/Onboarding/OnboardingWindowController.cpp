// SPDX-License-Identifier: MIT
#include "Onboarding/OnboardingWindowController.h"

#include "Onboarding/OnboardingView.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

// Hosts the walkthrough view in a fixed-size window and gathers the ways of closing it into one
// path. The close button, the Close shortcut and the state's finished signal all lead to
// closeEvent, which calls windowWillClose and then finish. The complete flag lets only the first
// call through. The state is created before the view that refers to it and outlives the window.
class OnboardingWindowController::Window : public QWidget {
  public:
    explicit Window(std::function<void()> willClose) : willClose(std::move(willClose)) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        willClose();
    }

  private:
    std::function<void()> willClose;
};

OnboardingWindowController::OnboardingWindowController(std::optional<Shortcut> shortcut)
    : walkthrough(std::make_unique<OnboardingState>()) {
    win = std::make_unique<Window>([this] { windowWillClose(); });
    content = new OnboardingView(*walkthrough, shortcut);
    auto* layout = new QVBoxLayout(win.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    win->setWindowTitle(QString::fromUtf8(windowTitle));
    // CustomizeWindowHint drops the default decorations, so only the title and the close button
    // are requested.
    win->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    win->setFixedSize(OnboardingView::contentSize);
    // The window menu's Close.
    auto* close = new QShortcut(QKeySequence::Close, win.get());
    QObject::connect(close, &QShortcut::activated, win.get(), [w = win.get()] { w->close(); });

    // The window is the context: the connection goes when the window does.
    QObject::connect(walkthrough.get(), &OnboardingState::finished, win.get(),
                     [w = win.get()] { w->close(); });
}

OnboardingWindowController::~OnboardingWindowController() {
    // Nothing may call back into the state while the window is torn down.
    QObject::disconnect(walkthrough.get(), &OnboardingState::finished, nullptr, nullptr);
    // The view is a descendant of the window and is deleted with it, while the state it refers to
    // still exists.
    win.reset();
}

QWidget* OnboardingWindowController::window() const {
    return win.get();
}

void OnboardingWindowController::showWindow() {
    win->show();
}

void OnboardingWindowController::windowWillClose() {
    finish();
}

void OnboardingWindowController::finish() {
    if (complete) return;
    // Set before the result is sent, so a call that comes back in here meanwhile returns at once.
    complete = true;
    emit completed(walkthrough->launchAtLogin());
}

void OnboardingWindowController::setReach(bool shortcutWorks, const PanelPresence& panel) {
    content->setReach(shortcutWorks, panel);
}
