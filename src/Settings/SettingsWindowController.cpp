// SPDX-License-Identifier: MIT
#include "Settings/SettingsWindowController.h"

#include "Platform/Identity.h"
#include "Platform/XdgBaseDirectories.h"
#include "Settings/SettingsView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>

// Keeps one settings window alive and remembers its place in an INI file. The constructor builds
// the window, still hidden, around a SettingsView; show() sets the pane on the navigation object
// that the view shares, restores the stored geometry if the window is hidden, then brings it to
// the front. Closing runs saveFrame() through the callback before hiding, so the next show() reads
// back what that close wrote.
class SettingsWindowController::Window : public QMainWindow {
  public:
    explicit Window(std::function<void()> willHide) : willHide(std::move(willHide)) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Kept for the next show; only hidden.
        willHide();
        // An ignored close event leaves the widget as it is, so the hiding has to be done by hand;
        // close() returns false to its caller.
        event->ignore();
        hide();
    }

  private:
    std::function<void()> willHide;
};

SettingsWindowController::SettingsWindowController(AppModel& model, LoginItemAccess loginItem) {
    win = std::make_unique<Window>([this] { saveFrame(); });
    content = new SettingsView(nav, model, std::move(loginItem), win.get());
    win->setCentralWidget(content);
    win->setWindowTitle(QStringLiteral("Vellmora Settings"));
    win->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinimizeButtonHint);
    // The size hint comes from the central widget and the flags are already set, so this stays
    // after both.
    win->setFixedSize(win->sizeHint());
}

SettingsWindowController::~SettingsWindowController() {
    // A window still on screen has not stored its place through closeEvent() since it was shown. A
    // hidden one is skipped: it was stored on closing, or was never placed at all.
    if (win && win->isVisible()) saveFrame();
}

QMainWindow* SettingsWindowController::window() const {
    return win.get();
}

QString SettingsWindowController::frameAutosaveName() {
    return QString::fromLatin1(Identity::bundleIdentifier) + QStringLiteral(".settings");
}

QString SettingsWindowController::frameStorePath() {
    return XdgBaseDirectories::configHome() + QStringLiteral("/vellmora/window-state.ini");
}

void SettingsWindowController::show(std::optional<SettingsPane> pane) {
    if (pane) nav.setPane(*pane);
    if (!win) return;
    // A window already on screen stays where the user has moved it.
    if (!win->isVisible()) restoreFrameOrCenter();
    win->show();
    win->raise();
    win->activateWindow();
}

void SettingsWindowController::restoreFrameOrCenter() {
    QSettings store(frameStorePath(), QSettings::IniFormat);
    const QByteArray frame = store.value(frameAutosaveName() + QStringLiteral("/geometry")).toByteArray();
    // Missing data, or data Qt rejects, falls through to centring on the primary screen.
    if (!frame.isEmpty() && win->restoreGeometry(frame)) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // A 700 × 520 frame on a free area of 1920 × 1040 at the origin ends up at (610, 260).
    QRect frameRect(QPoint(), win->frameGeometry().size());
    frameRect.moveCenter(screen->availableGeometry().center());
    win->move(frameRect.topLeft());
}

void SettingsWindowController::saveFrame() {
    QSettings store(frameStorePath(), QSettings::IniFormat);
    store.setValue(frameAutosaveName() + QStringLiteral("/geometry"), win->saveGeometry());
}
