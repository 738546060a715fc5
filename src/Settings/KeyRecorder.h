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
    // One key press: key code in the stored form, modifiers as the four shortcut bits.
    void handle(quint16 keyCode, quint64 modifierBits);
    void finish(std::optional<Shortcut> value);

    // The stored key code and the shortcut bits of a key event; none for a key the table lacks.
    static std::optional<quint16> keyCodeOf(const QKeyEvent& event);
    static quint64 modifierBitsOf(const QKeyEvent& event);

    // The refusal sound; replaceable so tests can count it.
    std::function<void()> beep;

    static constexpr quint16 backspaceKey = 51;
    static constexpr quint16 deleteKey = 117;
    static constexpr quint16 escapeKey = 53;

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
