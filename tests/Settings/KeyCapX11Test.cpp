// SPDX-License-Identifier: MIT
// Key caps and the written form of a few shortcuts, with the key names of a real US layout.
#include "Blocks/KeyCapView.h"
#include "Engine/Shortcut.h"
#include "FakeHotkeys.h"
#include "Settings/ShortcutRecorder.h"

#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

// Turns shortcuts into the names on their key caps and into the written form made from those
// names. Key names depend on the keyboard layout, so the test first loads the US one with
// setxkbmap, which needs a running X display.
TEST(KeyCapX11Test, CapsAndWrittenFormOfShortcuts) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    QProcess layout;
    layout.start(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    ASSERT_TRUE(layout.waitForFinished(10000));
    ASSERT_EQ(layout.exitCode(), 0);

    struct Case {
        Shortcut shortcut;
        QStringList caps;
        QString written;
    };
    // Modifier flags carry no order, yet the caps do: the second case names Super first and still
    // expects Ctrl, Shift, Super. The last shows a cap, ↑, whose written form is in words.
    const Case cases[] = {
        {Shortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
         {"Ctrl", "Alt", "Super", "W"},
         "Ctrl+Alt+Super+W"},
        {Shortcut(KEY_K, Qt::MetaModifier | Qt::ShiftModifier | Qt::ControlModifier),
         {"Ctrl", "Shift", "Super", "K"},
         "Ctrl+Shift+Super+K"},
        {Shortcut(KEY_F5, Qt::NoModifier), {"F5"}, "F5"},
        {Shortcut(KEY_BACKSPACE, Qt::AltModifier), {"Alt", "Backspace"}, "Alt+Backspace"},
        {Shortcut(KEY_ESC, Qt::MetaModifier), {"Super", "Esc"}, "Super+Esc"},
        {Shortcut(KEY_UP, Qt::ControlModifier), {"Ctrl", "↑"}, "Ctrl+Up Arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        EXPECT_EQ(c.shortcut.displayKeys(), c.caps);
        EXPECT_EQ(KeyCapView::spokenLabel(c.shortcut.displayKeys()), c.written);
    }

    // The recorder reads and writes this variable by reference, so it is declared first and
    // outlives the recorder.
    std::optional<Shortcut> value = cases[0].shortcut;
    test::FakeHotkeys hotkeys;
    const auto read = [&] { return value; };
    ShortcutRecorder recorder(hotkeys, read, [&](std::optional<Shortcut> v) { value = v; });
    EXPECT_EQ(recorder.recordButton()->accessibleName(),
              QStringLiteral("Shortcut Ctrl+Alt+Super+W. Click to change."));
}
