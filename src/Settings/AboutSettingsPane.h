// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMessageBox;

// The fourth pane: the application's icon, name, version and description, and the reset of every
// setting behind a confirmation.
class AboutSettingsPane : public QWidget {
    Q_OBJECT
  public:
    explicit AboutSettingsPane(QWidget* parent = nullptr);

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

  signals:
    // The user confirmed the reset.
    void resetRequested();

  private:
    class AppIcon;
    void confirmationClosed(bool confirmed);

    bool confirming = false;
    QAbstractButton* reset;
    QLabel* version;
    QMessageBox* dialog = nullptr;
    QAbstractButton* confirmChoice = nullptr;
};
