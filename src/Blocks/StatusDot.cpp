// SPDX-License-Identifier: MIT
#include "Blocks/StatusDot.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QPainter>
#include <QPainterPath>

// Turns a rule's status into a word and a small painted dot. StatusDot keeps the current status,
// uses the word as its accessible name and repaints when the status changes. Its painting goes
// through the static look and paint, which need no widget, so other painting code can draw the
// same dot.
QString statusWord(RuleStatus status) {
    switch (status) {
    case RuleStatus::disabled:
        return QStringLiteral("Off");
    case RuleStatus::waiting:
        return QStringLiteral("Waiting");
    case RuleStatus::active:
        return QStringLiteral("Active");
    case RuleStatus::paused:
        return QStringLiteral("Paused");
    case RuleStatus::blocked:
        return QStringLiteral("Battery guard");
    }
    return {};
}

StatusDot::StatusDot(RuleStatus status, QWidget* parent) : QWidget(parent), current(status) {
    setFixedSize(diameter, diameter);
    setAccessibleName(statusWord(status));
}

// An unchanged status returns early, without a repaint or a new accessible name.
void StatusDot::setStatus(RuleStatus status) {
    if (status == current) return;
    current = status;
    setAccessibleName(statusWord(status));
    update();
}

StatusDot::Look StatusDot::look(RuleStatus status, Appearance a) {
    switch (status) {
    case RuleStatus::active:
        return {Theme::accent(a), true, 0};
    case RuleStatus::paused:
        return {Theme::accent(a), false, 1.5};
    case RuleStatus::blocked:
        return {Theme::danger(a), true, 0};
    case RuleStatus::disabled:
    case RuleStatus::waiting:
        break;
    }
    // Disabled and waiting share this faint dot; only the status word tells them apart.
    return {Theme::withOpacity(Theme::secondary(a), 0.45), true, 0};
}

void StatusDot::paint(QPainter& p, const QRectF& rect, RuleStatus status, Appearance appearance) {
    const Look l = look(status, appearance);
    // The painter may belong to a caller, so its pen, brush and hints are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (l.isFilled) {
        p.setPen(Qt::NoPen);
        p.setBrush(l.colour);
        p.drawEllipse(rect);
    } else {
        // The ring lies wholly inside the dot, so a paused dot is no larger than the others.
        const double half = l.ringWidth / 2;
        // A pen is centred on its path: in a 7-wide rect a 1.5 pen needs a path 5.5 wide for its
        // outer edge to meet the rect.
        p.setPen(QPen(l.colour, l.ringWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(rect.adjusted(half, half, -half, -half));
    }
    p.restore();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), current, Environment::of(this).appearance);
}
