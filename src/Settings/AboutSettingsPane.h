// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QMessageBox;

// The fourth pane: the application's icon, name, version and description, and the reset of every
// setting behind a confirmation.
class AboutSettingsPane : public QWidget {
  public:
    explicit AboutSettingsPane(std::function<void()> onReset, QWidget* parent = nullptr);

    // "Version 1.2 (45)".
    static QString versionLine(const QString& version, const QString& build);
    static QString confirmationMessage();

    // The reset button's action: only opens the confirmation.
    void askToReset();
    bool isConfirmingReset() const { return confirming; }

    QAbstractButton* resetButton() const { return reset; }
    QLabel* versionLabel() const { return version; }
    // The confirmation while it is shown, else null.
    QMessageBox* confirmation() const { return dialog; }
    QAbstractButton* confirmButton() const;

  private:
    class AppIcon;
    void confirmationClosed(bool confirmed);

    std::function<void()> onReset;
    bool confirming = false;
    QAbstractButton* reset;
    QLabel* version;
    QMessageBox* dialog = nullptr;
    QAbstractButton* confirmChoice = nullptr;
};
