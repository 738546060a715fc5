// SPDX-License-Identifier: MIT
#include "Blocks/CountdownRing.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

namespace {

constexpr double minimumShare = 0.002;

QPainterPath arcPath(const QRectF& circle, double share) {
    QPainterPath path;
    path.arcMoveTo(circle, 90);
    path.arcTo(circle, 90, -share * 360);
    return path;
}

} // namespace

CountdownRing::CountdownRing(double progress, bool isActive, double lineWidth, QWidget* parent)
    : QWidget(parent), currentProgress(progress), active(isActive), width(lineWidth),
      drawn(shown(progress, isActive)), sweep(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    sweep->setDuration(1000);
    sweep->setEasingCurve(QEasingCurve::Linear);
    connect(sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        drawn = v.toDouble();
        update();
    });
}

double CountdownRing::shown(double progress, bool isActive) {
    if (!isActive) return 0;
    return std::max(std::clamp(progress, 0.0, 1.0), minimumShare);
}

bool CountdownRing::isSweeping() const {
    return sweep->state() == QAbstractAnimation::Running;
}

void CountdownRing::setUp(double progress, bool isActive) {
    const double target = shown(progress, isActive);
    currentProgress = progress;
    active = isActive;
    if (qFuzzyCompare(1 + target, 1 + sweep->endValue().toDouble()) && isSweeping()) return;
    sweep->stop();
    if (Environment::of(this).reduceMotion || !isVisible() || qFuzzyCompare(1 + target, 1 + drawn)) {
        drawn = target;
        update();
        return;
    }
    sweep->setStartValue(drawn);
    sweep->setEndValue(target);
    sweep->start();
}

void CountdownRing::setLineWidth(double lineWidth) {
    width = lineWidth;
    update();
}

QConicalGradient CountdownRing::arcGradient(const QPointF& centre, double share, const QColor& accent) {
    // Qt's conical gradient runs counter-clockwise from its angle, so a point a fraction f clockwise
    // from the top sits at position 1 − f: the arc's start is position 1, its end 1 − share.
    QConicalGradient gradient(centre, 90);
    const QColor faint = Theme::withOpacity(accent, 0.55);
    const double end = 1 - std::clamp(share, 0.0, 1.0);
    if (end <= 0.001) {
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, faint);
    } else {
        // The start cap reaches a little before the top (just above position 0): keep it faint.
        gradient.setColorAt(0, faint);
        gradient.setColorAt(end, accent);
        gradient.setColorAt(1, faint);
    }
    return gradient;
}

void CountdownRing::paint(QPainter& p, const QRectF& rect, double share, double lineWidth, Appearance a) {
    const double side = std::min(rect.width(), rect.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(rect.center());
    const double half = lineWidth / 2;
    const QRectF circle = square.adjusted(half, half, -half, -half);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QPen track(Theme::subtleFill(a), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    track.setMiterLimit(10);
    p.setPen(track);
    p.drawEllipse(circle);

    if (share > 0) {
        const QColor accent = Theme::accent(a);
        QPen arc(QBrush(arcGradient(circle.center(), share, accent)), lineWidth, Qt::SolidLine, Qt::RoundCap,
                 Qt::MiterJoin);
        arc.setMiterLimit(10);
        p.setPen(arc);
        const QPainterPath path = arcPath(circle, share);
        p.drawPath(path);
        // The head's round cap in the opaque accent lies over the faint tail, so a full ring shows no
        // hard line where the gradient starts again at the top.
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(path.currentPosition(), half, half);
    }
    p.restore();
}

void CountdownRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), drawn, width, Environment::of(this).appearance);
}
