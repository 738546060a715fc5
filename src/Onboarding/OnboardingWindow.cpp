// SPDX-License-Identifier: MIT
#include "Onboarding/OnboardingWindow.h"

#include "Onboarding/OnboardingView.h"
#include "Style/ScreenFit.h"
#include "Style/ScrollArea.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <functional>

class OnboardingWindow::Window : public QWidget {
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

OnboardingWindow::OnboardingWindow(std::optional<Shortcut> shortcut)
    : walkthrough(std::make_unique<OnboardingState>()) {
    win = std::make_unique<Window>([this] { windowWillClose(); });
    content = new OnboardingView(*walkthrough, shortcut);
    auto* layout = new QVBoxLayout(win.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // On a screen smaller than the pages the page scrolls, within a window that fits.
    auto* area = newScrollArea(win.get());
    area->setWidget(content);
    layout->addWidget(area);
    win->setWindowTitle(QString::fromUtf8(windowTitle));
    // A dialog of fixed size: window managers offer no maximise, and those that read its Motif hints
    // (xfwm4, KWin) no minimise either; openbox keeps minimise on every dialog. Ctrl+W is the shortcut
    // every window of the application gets from the delegate.
    win->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    QSize size = sizeOnScreen(*win, OnboardingView::contentSize);
    if (size.height() < OnboardingView::contentSize.height())
        size.rwidth() =
            std::min(OnboardingView::contentSize.width() + area->verticalScrollBar()->sizeHint().width(),
                     sizeOnScreen(*win, QSize(QWIDGETSIZE_MAX, 0)).width());
    win->setFixedSize(size);

    // The window is the context: the connection goes when the window does.
    QObject::connect(walkthrough.get(), &OnboardingState::finished, win.get(),
                     [w = win.get()] { w->close(); });
}

OnboardingWindow::~OnboardingWindow() {
    // Nothing may call back into the state while the window is torn down.
    QObject::disconnect(walkthrough.get(), &OnboardingState::finished, nullptr, nullptr);
    win.reset();
}

QWidget* OnboardingWindow::window() const {
    return win.get();
}

void OnboardingWindow::showWindow() {
    win->show();
}

void OnboardingWindow::windowWillClose() {
    finish();
}

void OnboardingWindow::finish() {
    if (complete) return;
    complete = true;
    emit completed(walkthrough->launchAtLogin());
}

void OnboardingWindow::setReach(std::optional<Shortcut> working, const PanelPresence& panel) {
    content->setReach(std::move(working), panel);
}
