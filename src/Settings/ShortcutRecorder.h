// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Shortcut.h"
#include "Settings/KeyRecorder.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

// The record button and the clear button of the global shortcut, bound to a value read and written
// through the two functions. The recording ends when the control leaves the screen.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
  public:
    ShortcutRecorder(HotkeyRegistering& hotkeys, std::function<std::optional<Shortcut>()> shortcut,
                     std::function<void(std::optional<Shortcut>)> setShortcut, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    void toggleRecording();
    void clearShortcut();
    // Reads the bound value again (after a change made elsewhere).
    void refresh();

    static QString spokenDescription(bool isRecording, const std::optional<Shortcut>& shortcut);

    KeyRecorder& recorder() { return keys; }
    QPushButton* recordButton() const { return record; }
    QToolButton* clearButton() const { return clear; }
    // The label shown on the record button: a text, or the key caps.
    QString recordLabelText() const;
    QWidget* keyCaps() const { return caps; }

  protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    class RecordLabel;
    std::function<std::optional<Shortcut>()> shortcut;
    std::function<void(std::optional<Shortcut>)> setShortcut;
    void watchKeys();

    KeyRecorder keys;
    QMetaObject::Connection keysWatch;
    QPushButton* record;
    QToolButton* clear;
    RecordLabel* label;
    QWidget* caps = nullptr;
};
