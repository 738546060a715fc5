// SPDX-License-Identifier: MIT
#pragma once

#include "Style/FittedLine.h"
#include "Style/TextStyle.h"

#include <QLabel>

// A plain-text label in one of the text styles, in the primary or the secondary colour of the current
// appearance. Multi-line labels wrap onto as many lines as they need and draw their last two words on one
// line; an eliding label keeps to one line of the width its layout gives it.
class PaneLabel : public QLabel {
    Q_OBJECT
  public:
    PaneLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent = nullptr);
    PaneLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent = nullptr);

    bool isSecondary() const { return secondary; }
    void setSecondary(bool value);
    void setWrapping(Qt::Alignment alignment);
    // One line that never asks for more width than it is given: the text is shortened to the width, at
    // its end or by `around` (which names the part to shorten and the line around it), and the whole text
    // becomes the tooltip whenever it is shortened. The accessible name stays the whole text.
    void setEliding();
    void setEliding(QString part, LineAround around);
    bool isEliding() const { return eliding; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyInk();
    void updateToolTip();

    bool secondary;
    bool eliding = false;
    QString part;
    LineAround around;
};
