// SPDX-License-Identifier: MIT
#include "Settings/SettingsWindow.h"

#include "Engine/AppModel.h"
#include "Engine/SettingsStore.h"
#include "Settings/SettingsView.h"
#include "Style/ScreenFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>

// Keeps one settings window alive and carries its frame between showings through the settings
// store. The window reports a close through willHide, so its frame is saved while it is still on
// screen, and then hides itself instead of closing. show() restores that frame only when the
// window is hidden, so a visible one stays where the user put it. The destructor saves again only
// for a window still visible, since a hidden one was saved on its way out.
class SettingsWindow::Window : public QMainWindow {
  public:
    explicit Window(std::function<void()> willHide) : willHide(std::move(willHide)) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Kept for the next show; only hidden.
        willHide();
        event->ignore();
        hide();
    }

  private:
    std::function<void()> willHide;
};

SettingsWindow::SettingsWindow(AppModel& model, AutostartAccess autostart) : settings(model.settings()) {
    win = std::make_unique<Window>([this] { saveFrame(); });
    content = new SettingsView(nav, model, std::move(autostart), win.get());
    win->setCentralWidget(content);
    win->setWindowTitle(QStringLiteral("Vellmora Settings"));
    win->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinimizeButtonHint);
    win->setMinimumSize(win->minimumSizeHint());
    win->resize(win->sizeHint());
}

SettingsWindow::~SettingsWindow() {
    if (win && win->isVisible()) saveFrame();
}

QMainWindow* SettingsWindow::window() const {
    return win.get();
}

void SettingsWindow::show(std::optional<SettingsPane> pane) {
    if (pane) nav.setPane(*pane);
    if (!win) return;
    if (!win->isVisible()) restoreFrameOrCenter();
    win->show();
    win->raise();
    win->activateWindow();
}

void SettingsWindow::restoreFrameOrCenter() {
    const QByteArray frame = settings.value(SettingsStore::settingsWindowFrameKey);
    // An empty value means no frame was stored, and restoreGeometry() returns false for data it
    // can't read; both fall through to the centred placement.
    if (!frame.isEmpty() && win->restoreGeometry(frame)) {
        fitOnScreen(*win, false);
        return;
    }
    fitOnScreen(*win, true);
}

void SettingsWindow::saveFrame() {
    settings.setValue(SettingsStore::settingsWindowFrameKey, win->saveGeometry());
}
