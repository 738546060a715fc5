// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/RuleStatus.h"
#include "Style/Appearance.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// The word shown for a rule's status, wherever a status is shown; never looked up in a string table.
QString statusWord(RuleStatus status);

// A 7-point dot in the colour of a rule's status; its spoken label is the status word.
class StatusDot : public QWidget {
    Q_OBJECT
  public:
    explicit StatusDot(RuleStatus status = RuleStatus::disabled, QWidget* parent = nullptr);

    RuleStatus status() const { return current; }
    void setStatus(RuleStatus status);

    // How a status looks: a filled dot, or for a paused rule a ring inside the dot's edge.
    struct Look {
        QColor colour;
        bool isFilled = true;
        double ringWidth = 0;
        bool operator==(const Look&) const = default;
    };
    static Look look(RuleStatus status, Appearance appearance);
    static void paint(QPainter& painter, const QRectF& rect, RuleStatus status, Appearance appearance);

    static constexpr int diameter = 7;
    QSize sizeHint() const override { return {diameter, diameter}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    RuleStatus current;
};
