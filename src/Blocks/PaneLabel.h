// SPDX-License-Identifier: MIT
#pragma once

#include "Style/TextStyle.h"

#include <QLabel>

// A plain-text label in one of the text styles, in the primary or the secondary colour of the current
// appearance. Multi-line labels wrap onto as many lines as they need.
class PaneLabel : public QLabel {
    Q_OBJECT
  public:
    PaneLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent = nullptr);
    PaneLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent = nullptr);

    bool isSecondary() const { return secondary; }
    void setSecondary(bool value);
    void setWrapping(Qt::Alignment alignment);

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void applyInk();

    bool secondary;
};
