// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class PrimaryActionButton;
class QHBoxLayout;

// A dialog over a settings window: a modal child dialog that edits its own copy of something. Its button
// bar ends in "Cancel" (Escape) and a compact accent confirm button (Return). Closing it in any other
// way than through the confirm action drops the copy.
class EditDialog : public QDialog {
    Q_OBJECT
  public:
    explicit EditDialog(QWidget* parent);

    PrimaryActionButton* cancelButton() const { return cancel; }
    PrimaryActionButton* confirmButton() const { return confirm; }

  protected:
    // "Cancel" and the confirm button, appended to bar; confirmed runs when the confirm button is pressed
    // (by click or Return) while enabled, and the dialog closes right after it.
    void addClosingButtons(QHBoxLayout* bar, const QString& confirmText, std::function<void()> confirmed);

  private:
    PrimaryActionButton* cancel = nullptr;
    PrimaryActionButton* confirm = nullptr;
};
