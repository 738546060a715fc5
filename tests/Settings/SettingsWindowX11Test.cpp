// SPDX-License-Identifier: MIT
#include "Blocks/PaneLabel.h"
#include "PopoverFixture.h"
#include "Settings/SettingsView.h"
#include "Settings/SettingsWindow.h"
#include "Settings/ShortcutRecorder.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

using popover::Fixture;

namespace {

// Runs the settings window on a real X display and checks which pane it shows, where it sits and
// how it records a shortcut. Each test builds a fixture and then this wrapper, which owns the
// controller and must not outlive the fixture whose model it uses. Window changes and xdotool
// input arrive through the event loop, so the tests wait for a state with a time limit before
// checking what depends on it. Real input is sent only after the window is active.
struct Window {
    explicit Window(Fixture& f) : controller(*f.model) {
        QObject::connect(&view(), &SettingsView::resetRequested, &view(), [this] { ++resets; });
    }
    QMainWindow& window() { return *controller.window(); }
    SettingsView& view() { return *controller.view(); }
    // The order matters: windowHandle() can be null until the window has been created, and the
    // visibility test keeps it from being used before then.
    bool shownOnScreen() {
        return test::waitUntil(
            [this] { return window().isVisible() && window().windowHandle()->isExposed(); }, 3000);
    }
    // Each wait has its own three seconds, so this can take up to six. Typed keys go to the active
    // window, so being on screen is not enough for them.
    bool activeOnScreen() {
        return shownOnScreen() && test::waitUntil([this] { return window().isActiveWindow(); }, 3000);
    }
    // The General pane's shortcut recorder.
    ShortcutRecorder* recorder() {
        // Gives null when the pane has no recorder, so the tests assert on the result before using
        // it.
        for (QWidget* child : view().paneView(SettingsPane::general)->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<ShortcutRecorder*>(child)) return found;
        return nullptr;
    }
    SettingsWindow controller;
    int resets = 0;
};

} // namespace

TEST(SettingsWindow, opensOnGeneralThenFollowsTheRequestedPane) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Fixture f;
    Window w(f);
    w.controller.show();
    ASSERT_TRUE(w.shownOnScreen());
    EXPECT_EQ(w.view().shownPane(), SettingsPane::general);
    EXPECT_EQ(w.view().sidebar()->currentRow(), 0);
    EXPECT_EQ(w.view().titleLabel()->text(), QStringLiteral("General"));
    EXPECT_EQ(w.window().windowTitle(), QStringLiteral("Vellmora Settings"));
    // A settings window on Linux carries no menu bar.
    EXPECT_EQ(w.window().findChild<QMenuBar*>(), nullptr);

    // Leaving General while recording the shortcut ends the recording and resumes the hot keys.
    ShortcutRecorder* recorder = w.recorder();
    ASSERT_NE(recorder, nullptr);
    // Recording has to suspend the hot keys first, otherwise the later check that they are resumed
    // would pass without proving anything.
    recorder->toggleRecording();
    ASSERT_TRUE(f.hotkeys.suspended);

    // Open on Rules, then About: the window stays where it is.
    w.controller.show(SettingsPane::rules);
    test::spin(100);
    EXPECT_FALSE(recorder->recorder().isRecording());
    EXPECT_FALSE(f.hotkeys.suspended);
    const QPoint at = w.window().pos();
    w.controller.show(SettingsPane::about);
    // The check on the position is that nothing happens, so there is no condition to wait for, and
    // a fixed time is given for a stray move to show up.
    test::spin(100);
    EXPECT_EQ(w.view().shownPane(), SettingsPane::about);
    EXPECT_EQ(w.view().sidebar()->currentRow(), 3);
    EXPECT_EQ(w.view().titleLabel()->text(), QStringLiteral("About"));
    EXPECT_EQ(w.window().pos(), at);

    // The sidebar drives the navigation; no pane keeps the one shown.
    w.view().sidebar()->setCurrentRow(2);
    // Checked without a wait, so the sidebar has to pass its row on at once. The show() after it
    // names no pane and must leave Safety in place.
    EXPECT_EQ(w.controller.navigation().pane(), SettingsPane::safety);
    w.controller.show();
    EXPECT_EQ(w.view().shownPane(), SettingsPane::safety);

    // An empty selection shows General.
    w.view().sidebar()->setCurrentRow(-1);
    // Navigation holds no pane at all here, not General; it is the view that falls back to
    // General.
    EXPECT_EQ(w.controller.navigation().pane(), std::nullopt);
    EXPECT_EQ(w.view().titleLabel()->text(), QStringLiteral("General"));
    EXPECT_EQ(w.view().shownPane(), SettingsPane::general);
}

TEST(SettingsWindow, aCtrlClickThatEmptiesTheSidebarShowsGeneral) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Fixture f;
    Window w(f);
    w.controller.show(SettingsPane::safety);
    ASSERT_TRUE(w.activeOnScreen());
    QListWidget* list = w.view().sidebar();
    // Row 2 is Safety, the pane already selected. Item rectangles are in the viewport's
    // coordinates, so the viewport maps the centre to the screen position xdotool needs.
    const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(list->item(2)).center());
    // execute() waits for the program and returns its exit code, or a negative number if it cannot
    // be started, so a missing xdotool fails the checks for 0.
    const auto xdotool = [](const QStringList& args) { return QProcess::execute("xdotool", args); };
    // With --sync xdotool returns only after the pointer has moved, so the click cannot land at
    // the old place.
    ASSERT_EQ(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}), 0);
    ASSERT_EQ(xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"}), 0);
    // xdotool ending does not mean the window has handled the click yet, so the empty selection is
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return list->selectedItems().isEmpty(); }, 3000));
    EXPECT_EQ(w.controller.navigation().pane(), std::nullopt);
    EXPECT_EQ(w.view().shownPane(), SettingsPane::general);
    EXPECT_EQ(w.view().titleLabel()->text(), QStringLiteral("General"));
}

TEST(SettingsWindow, closingHidesAndKeepsThePaneTheSizeAndTheFrame) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Fixture f;
    QPoint movedTo;
    {
        // The inner block destroys this window before the next one is made on the same settings,
        // as a restart of the program would. The position is declared outside it to be compared
        // afterwards.
        Window w(f);
        w.controller.show(SettingsPane::safety);
        ASSERT_TRUE(w.shownOnScreen());
        // No frame stored yet: centred on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Sums the horizontal and vertical distance, so 25 across and 15 down just passes. The
        // slack covers small differences in how the window is placed.
        EXPECT_LE((w.window().frameGeometry().center() - screen.center()).manhattanLength(), 40);
        EXPECT_EQ(w.view().size(), QSize(680, 480));
        // Resizable down to a minimum that fits small and highly scaled screens.
        EXPECT_EQ(w.view().minimumSize(), QSize(SettingsView::minimumWidth, SettingsView::minimumHeight));
        // The minimum below and the maximum above the opening width show that it can be resized
        // both ways.
        EXPECT_LT(w.window().minimumSize().width(), 680);
        EXPECT_GT(w.window().maximumSize().width(), 680);

        w.window().move(screen.topLeft() + QPoint(40, 50));
        // On X a move is a request, so the position is polled until it holds; closing earlier
        // could store the old place.
        ASSERT_TRUE(
            test::waitUntil([&] { return w.window().pos() == screen.topLeft() + QPoint(40, 50); }, 2000));
        movedTo = w.window().pos();
        w.window().close();
        ASSERT_TRUE(test::waitUntil([&] { return !w.window().isVisible(); }, 2000));
        // Keeps the address, to show that opening again reuses the same view instead of building a
        // new one.
        QWidget* sameView = &w.view();
        w.controller.show();
        ASSERT_TRUE(w.shownOnScreen());
        EXPECT_EQ(&w.view(), sameView);
        EXPECT_EQ(w.view().shownPane(), SettingsPane::safety);
        ASSERT_TRUE(test::waitUntil([&] { return w.window().pos() == movedTo; }, 2000));
        w.window().close();
    }
    // The frame is kept in the settings file, as every other setting.
    ASSERT_FALSE(f.reread().value(SettingsStore::settingsWindowFrameKey).isEmpty());
    // The next launch puts the window where it was left.
    Window next(f);
    next.controller.show();
    ASSERT_TRUE(next.shownOnScreen());
    EXPECT_TRUE(test::waitUntil([&] { return next.window().pos() == movedTo; }, 2000))
        << next.window().pos().x() << "," << next.window().pos().y();
}

TEST(SettingsWindow, recordsTheShortcutFromARealKeyPress) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Fixture f;
    Window w(f);
    w.controller.show(SettingsPane::general);
    ASSERT_TRUE(w.activeOnScreen());
    ShortcutRecorder* recorder = w.recorder();
    ASSERT_NE(recorder, nullptr);
    // Has to come before the key press, since a key sent while nothing is recording would not be
    // taken as the shortcut.
    recorder->toggleRecording();
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}),
        0);
    // Nothing here stops the recording, so the key press itself must have ended it.
    ASSERT_TRUE(test::waitUntil([&] { return !recorder->recorder().isRecording(); }, 3000));
    // Checks the setting in memory, then the stored text read back, and last that the end of the
    // recording has resumed the hot keys.
    EXPECT_EQ(f.settings->shortcut(), Shortcut(KEY_K, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(f.reread().shortcutRawValue(), QStringLiteral("Ctrl+Alt+KEY_K"));
    EXPECT_FALSE(f.hotkeys.suspended);
}
