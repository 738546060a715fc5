// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class PaneLabel;

// The common layout of a walkthrough page: the picture, the title, the message and the page's own
// controls, stacked from the top.
class OnboardingPage : public QWidget {
    Q_OBJECT
  public:
    // Takes ownership of illustration and content (content may be null).
    OnboardingPage(const QString& title, const QString& message, QWidget* illustration, QWidget* content,
                   QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    QWidget* illustration() const { return picture; }
    QWidget* content() const { return controls; }

  private:
    PaneLabel* titleLabel;
    PaneLabel* messageLabel;
    QWidget* picture;
    QWidget* controls;
};
