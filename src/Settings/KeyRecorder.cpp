// SPDX-License-Identifier: MIT
#include "Settings/KeyRecorder.h"

#include "Base/Log.h"
#include "Platform/PhysicalKeyTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <linux/input-event-codes.h>

// The application-wide key monitor: every key press goes to the recorder and no further, and the
// shortcut override that precedes it is taken too, so no menu or button shortcut fires.
class KeyRecorder::Monitor : public QObject {
  public:
    explicit Monitor(KeyRecorder& recorder) : recorder(recorder) { qApp->installEventFilter(this); }
    ~Monitor() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        Q_ASSERT(QThread::currentThread() == qApp->thread());
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // A modifier going down on its own is no key press of a shortcut (the keys have stored codes
        // of their own, so they must be kept out before the lookup).
        if (key.isAutoRepeat() || isModifierKey(key.key())) return true;
        const std::optional<quint32> code = keyOf(key);
        if (!code) {
            if (recorder.beep) recorder.beep();
            return true;
        }
        recorder.handle(*code, key.modifiers());
        return true;
    }

  private:
    static bool isModifierKey(int key) {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
               key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr ||
               key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_Hyper_L ||
               key == Qt::Key_Hyper_R;
    }
    KeyRecorder& recorder;
};

KeyRecorder::KeyRecorder(HotkeyRegistering& hotkeys) : beep([] { QApplication::beep(); }), hotkeys(hotkeys) {}

KeyRecorder::~KeyRecorder() {
    stop();
}

void KeyRecorder::start() {
    if (recording) return;
    recording = true;
    emit stateChanged();
    hotkeys.suspend();
    monitor = std::make_unique<Monitor>(*this);
}

void KeyRecorder::stop() {
    monitor.reset();
    if (!recording) return;
    recording = false;
    emit stateChanged();
    hotkeys.resume();
}

void KeyRecorder::handle(quint32 key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held = modifiers & Shortcut::modifierMask;
    if (held == Qt::NoModifier) {
        if (key == KEY_BACKSPACE || key == KEY_DELETE) return finish(std::nullopt);
        if (key == KEY_ESC) return stop();
    }
    const bool functionKey = PhysicalKeyTable::isFunctionKey(key);
    const bool chord = (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier;
    if (!functionKey && !chord) {
        if (beep) beep();
        return;
    }
    finish(Shortcut(key, held));
}

void KeyRecorder::finish(std::optional<Shortcut> value) {
    if (recording) emit recorded(value);
    stop();
}

std::optional<quint32> KeyRecorder::keyOf(const QKeyEvent& event) {
    // On X11 and Wayland alike Qt reports the XKB keycode, the evdev code plus 8.
    return PhysicalKeyTable::fromXKeycode(event.nativeScanCode());
}
