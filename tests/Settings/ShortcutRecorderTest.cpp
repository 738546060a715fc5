// SPDX-License-Identifier: MIT
#include "Settings/ShortcutRecorder.h"
#include "Blocks/KeyCapView.h"

#include "FakeHotkeys.h"
#include "Platform/PhysicalKeyTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

constexpr quint32 kKey = KEY_K;
constexpr quint32 f5Key = KEY_F5;
constexpr Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// A recorder bound to a plain value, on screen, with its beeps counted.
struct Recorder {
    Recorder()
        : view(
              hotkeys, [this] { return value; },
              [this](std::optional<Shortcut> v) {
                  value = v;
                  ++writes;
              }) {
        view.recorder().beep = [this] { ++beeps; };
        view.show();
    }
    // A key press as the X server delivers it: the X keycode of the evdev key and Qt's modifiers.
    bool press(quint32 key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, modifiers, key + PhysicalKeyTable::xOffset, 0, 0);
        QApplication::sendEvent(view.recordButton(), &event);
        return event.isAccepted();
    }
    std::optional<Shortcut> value = Shortcut(KEY_W, chord);
    int writes = 0;
    int beeps = 0;
    test::FakeHotkeys hotkeys;
    ShortcutRecorder view;
};

} // namespace

TEST(ShortcutRecorder, recordsAcceptsClearsCancelsOrRejectsEachPress) {
    struct Case {
        const char* name;
        quint32 key;
        Qt::KeyboardModifiers modifiers;
        std::optional<std::optional<Shortcut>> written; // absent: nothing written
        bool stillRecording;
    };
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const Case cases[] = {
        {"Ctrl+Alt+Super+K", kKey, all, std::optional(Shortcut(kKey, chord)), false},
        {"K alone beeps", kKey, Qt::NoModifier, std::nullopt, true},
        {"Shift+K beeps", kKey, Qt::ShiftModifier, std::nullopt, true},
        {"F5 alone", f5Key, Qt::NoModifier, std::optional(Shortcut(f5Key, Qt::NoModifier)), false},
        {"Shift+F5", f5Key, Qt::ShiftModifier, std::optional(Shortcut(f5Key, Qt::ShiftModifier)), false},
        {"Backspace clears", KEY_BACKSPACE, Qt::NoModifier,
         std::optional<std::optional<Shortcut>>(std::in_place, std::nullopt), false},
        {"Delete clears", KEY_DELETE, Qt::NoModifier,
         std::optional<std::optional<Shortcut>>(std::in_place, std::nullopt), false},
        {"Esc cancels", KEY_ESC, Qt::NoModifier, std::nullopt, false},
        {"Super+Esc", KEY_ESC, Qt::MetaModifier, std::optional(Shortcut(KEY_ESC, Qt::MetaModifier)), false},
        {"Super+Backspace", KEY_BACKSPACE, Qt::MetaModifier,
         std::optional(Shortcut(KEY_BACKSPACE, Qt::MetaModifier)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        const std::optional<Shortcut> before = r.value;
        r.view.toggleRecording();
        ASSERT_TRUE(r.view.recorder().isRecording());
        EXPECT_TRUE(r.hotkeys.suspended);
        EXPECT_EQ(r.view.recordLabelText(), QStringLiteral("Type shortcut…"));
        EXPECT_FALSE(r.view.clearButton()->isVisible());

        EXPECT_TRUE(r.press(c.key, c.modifiers)); // swallowed whatever the outcome
        EXPECT_EQ(r.view.recorder().isRecording(), c.stillRecording);
        EXPECT_EQ(r.hotkeys.suspended, c.stillRecording);
        EXPECT_EQ(r.beeps, c.stillRecording ? 1 : 0);
        if (c.written) {
            EXPECT_EQ(r.writes, 1);
            EXPECT_EQ(r.value, *c.written);
        } else {
            EXPECT_EQ(r.writes, 0);
            EXPECT_EQ(r.value, before);
        }
        r.view.recorder().stop();
        EXPECT_FALSE(r.hotkeys.suspended);
    }
}

TEST(ShortcutRecorder, theButtonTogglesAndLeavingTheScreenStops) {
    Recorder r;
    r.view.recordButton()->click();
    EXPECT_TRUE(r.view.recorder().isRecording());
    EXPECT_TRUE(r.hotkeys.suspended);
    // The second click ends the recording without a key, so nothing may be written.
    r.view.recordButton()->click();
    EXPECT_FALSE(r.view.recorder().isRecording());
    EXPECT_FALSE(r.hotkeys.suspended);
    EXPECT_EQ(r.writes, 0);

    r.view.recordButton()->click();
    r.view.hide();
    EXPECT_FALSE(r.view.recorder().isRecording());
    EXPECT_FALSE(r.hotkeys.suspended);
    // No monitor is left: a key press goes on to its widget.
    EXPECT_FALSE(r.press(kKey, Qt::ControlModifier));
    EXPECT_EQ(r.writes, 0);
}

TEST(ShortcutRecorder, startingWhileRecordingChangesNothing) {
    Recorder r;
    int changes = 0;
    // Counts transitions: one for the first start, none for the repeated one, one more when the
    // press ends the recording, which makes two.
    QObject::connect(&r.view.recorder(), &KeyRecorder::stateChanged, [&] { ++changes; });
    r.view.recorder().start();
    EXPECT_EQ(changes, 1);
    r.view.recorder().start();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(r.view.recorder().isRecording());
    EXPECT_TRUE(r.hotkeys.suspended);
    // One monitor still takes the press, and the recording ends once.
    EXPECT_TRUE(r.press(kKey, Qt::ControlModifier));
    EXPECT_EQ(r.writes, 1);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(r.hotkeys.suspended);
}

TEST(ShortcutRecorder, labelClearButtonAndSpokenDescription) {
    Recorder r;
    const QStringList keys = Shortcut(KEY_W, chord).displayKeys();
    ASSERT_EQ(keys.mid(0, 3), (QStringList{"Ctrl", "Alt", "Super"}));
    EXPECT_NE(r.view.keyCaps(), nullptr);
    EXPECT_TRUE(r.view.clearButton()->isVisible());
    EXPECT_EQ(r.view.clearButton()->accessibleName(), QStringLiteral("Clear shortcut"));
    EXPECT_EQ(r.view.recordButton()->accessibleName(),
              QStringLiteral("Shortcut Ctrl+Alt+Super+") + keys[3] + QStringLiteral(". Click to change."));

    r.view.clearButton()->click();
    EXPECT_EQ(r.value, std::nullopt);
    EXPECT_EQ(r.view.keyCaps(), nullptr);
    EXPECT_EQ(r.view.recordLabelText(), QStringLiteral("Record Shortcut"));
    EXPECT_FALSE(r.view.clearButton()->isVisible());
    EXPECT_EQ(r.view.recordButton()->accessibleName(), QStringLiteral("Record shortcut"));
    EXPECT_EQ(ShortcutRecorder::spokenDescription(true, std::nullopt),
              QStringLiteral("Recording. Press the new shortcut, or Escape to cancel."));
}

TEST(ShortcutRecorder, theRecordButtonHoldsTheWidestShortcutsCaps) {
    Recorder r;
    QApplication::processEvents();
    const Shortcut widest(KEY_F12,
                          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_EQ(widest.displayKeys().last(), QStringLiteral("F12")); // one cap, not one stroke
    // Set while hidden, and changed while on screen (the caps are made anew either way).
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen);
        r.value = onScreen ? widest : Shortcut(KEY_W, chord);
        if (!onScreen) r.view.hide();
        r.view.refresh();
        if (!onScreen) {
            r.value = widest;
            r.view.refresh();
            r.view.show();
        }
        r.view.adjustSize();
        QApplication::processEvents();
        QWidget* caps = r.view.keyCaps();
        ASSERT_NE(caps, nullptr);
        EXPECT_TRUE(caps->isVisible());
        EXPECT_EQ(static_cast<KeyCapView*>(caps)->keys(), widest.displayKeys());
        EXPECT_GE(caps->width(), caps->sizeHint().width());
        const QRect inButton(caps->mapTo(r.view.recordButton(), QPoint(0, 0)), caps->size());
        EXPECT_TRUE(r.view.recordButton()->rect().contains(inButton))
            << inButton.right() << " in " << r.view.recordButton()->width();
        EXPECT_GE(r.view.recordButton()->width(), caps->sizeHint().width());
    }
}

TEST(KeyCapView, spokenLabelAndCapSizes) {
    EXPECT_EQ(KeyCapView::spokenLabel({"Super", "Shift", "Home"}), QStringLiteral("Super+Shift+Home"));
    EXPECT_EQ(KeyCapView::spokenLabel({"Ctrl", "↑", "↓", "←", "→"}),
              QStringLiteral("Ctrl+Up Arrow+Down Arrow+Left Arrow+Right Arrow"));
    KeyCapView single({"W"});
    KeyCapView wide({"F12"});
    KeyCapView repeated({"W", "W"});
    EXPECT_EQ(single.sizeHint(), QSize(18, 18));
    EXPECT_GT(wide.sizeHint().width(), 18 + 9); // padded on both sides
    // Two 18-pixel caps with a 3-pixel gap: 39 in all.
    EXPECT_EQ(repeated.sizeHint().width(), 18 + 3 + 18);
    EXPECT_EQ(repeated.accessibleName(), QStringLiteral("W+W"));
}

TEST(ShortcutRecorder, aModifierGoingDownAloneIsNoShortcut) {
    // The Control key has a code of its own (KEY_LEFTCTRL); its press carries the Control modifier.
    Recorder r;
    r.view.toggleRecording();
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier,
                      KEY_LEFTCTRL + PhysicalKeyTable::xOffset, 0, 0);
    QApplication::sendEvent(r.view.recordButton(), &control);
    EXPECT_TRUE(control.isAccepted());
    EXPECT_TRUE(r.view.recorder().isRecording());
    EXPECT_EQ(r.beeps, 0);
    EXPECT_EQ(r.writes, 0);
    r.view.recorder().stop();
}
