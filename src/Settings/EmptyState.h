// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class PaneLabel;
class QLabel;

// Fills an empty list: a symbol, a title and a message, centred and shown verbatim.
class EmptyState : public QWidget {
    Q_OBJECT
  public:
    EmptyState(const QString& symbol, const QString& title, const QString& message,
               QWidget* parent = nullptr);

    const QString& symbol() const { return symbolName; }
    PaneLabel* titleLabel() const { return title; }
    PaneLabel* messageLabel() const { return message; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void drawSymbol();
    QString symbolName;
    QLabel* image;
    PaneLabel* title;
    PaneLabel* message;
};
