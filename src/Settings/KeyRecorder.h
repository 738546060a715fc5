// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/HotkeyRegistering.h"
#include "Engine/Shortcut.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

// Takes the application's key presses while a shortcut is recorded. The global hot keys are suspended
// meanwhile, so the current shortcut can be pressed and recorded instead of toggling keep-awake.
class KeyRecorder : public QObject {
    Q_OBJECT
  public:
    explicit KeyRecorder(HotkeyRegistering& hotkeys);
    ~KeyRecorder() override;

    bool isRecording() const { return recording; }
    void start();
    void stop();
    // One key press: the key's evdev code and the modifiers held.
    void handle(quint32 key, Qt::KeyboardModifiers modifiers);
    void finish(std::optional<Shortcut> value);

    // The evdev code of a key event's key; none for a key the table lacks.
    static std::optional<quint32> keyOf(const QKeyEvent& event);

    // The refusal sound; replaceable so tests can count it.
    std::function<void()> beep;

  signals:
    // Recording started or stopped.
    void stateChanged();
    // A recording ended with a shortcut, or with none for a clear; sent before the recording stops.
    void recorded(std::optional<Shortcut> value);

  private:
    class Monitor;
    HotkeyRegistering& hotkeys;
    bool recording = false;
    std::unique_ptr<Monitor> monitor;
};
