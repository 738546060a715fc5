// SPDX-License-Identifier: MIT
#include "Blocks/CountdownRing.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double minimumShare = 0.002;
constexpr int sweepMs = 1000;

QPainterPath arcPath(const QRectF& circle, double share) {
    QPainterPath path;
    path.arcMoveTo(circle, 90);
    path.arcTo(circle, 90, -share * 360);
    return path;
}

} // namespace

CountdownRing::CountdownRing(double progress, bool isActive, double lineWidth, QWidget* parent)
    : QWidget(parent), currentProgress(progress), active(isActive), width(lineWidth),
      drawn(shown(progress, isActive)), sweep(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(sweep, &QTimer::timeout, this, [this] { advanceSweep(); });
}

double CountdownRing::shown(double progress, bool isActive) {
    if (!isActive) return 0;
    return std::max(std::clamp(progress, 0.0, 1.0), minimumShare);
}

bool CountdownRing::isSweeping() const {
    return sweep->isActive();
}

int CountdownRing::frameInterval(double share, double sidePixels) {
    const double headPixels = std::abs(share) * std::numbers::pi * sidePixels;
    const double frames = std::clamp(2 * headPixels, 1.0, 60.0);
    return static_cast<int>(std::floor(sweepMs / frames));
}

double CountdownRing::sweptShare() const {
    const double t = std::min(1.0, sweepClock.elapsed() / double(sweepMs));
    return sweepFrom + (sweepTo - sweepFrom) * t;
}

void CountdownRing::advanceSweep() {
    const bool done = sweepClock.elapsed() >= sweepMs;
    drawn = done ? sweepTo : sweptShare();
    if (done) sweep->stop();
    update();
}

void CountdownRing::setUp(double progress, bool isActive) {
    const double target = shown(progress, isActive);
    currentProgress = progress;
    active = isActive;
    if (isSweeping()) {
        if (qFuzzyCompare(1 + target, 1 + sweepTo)) return;
        // The next second may come before the last frame of this sweep: go on from where the arc is.
        drawn = sweptShare();
        sweep->stop();
    }
    if (Environment::of(this).reduceMotion || !isVisible() || qFuzzyCompare(1 + target, 1 + drawn)) {
        drawn = target;
        update();
        return;
    }
    sweepFrom = drawn;
    sweepTo = target;
    sweepClock.start();
    const double side = std::min(QWidget::width(), height()) * devicePixelRatioF();
    const int interval = frameInterval(target - drawn, side);
    // A frame a second lands at the end of the sweep; the ticks of the countdown are about as long.
    sweep->setTimerType(interval < 50 ? Qt::PreciseTimer : Qt::CoarseTimer);
    sweep->start(interval);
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

void CountdownRing::paintEvent(QPaintEvent* event) {
    // What lies over the ring's hollow centre (its time, redrawn each second) leaves track and arc alone.
    const QRectF r(event->rect());
    const QPointF centre = QRectF(rect()).center();
    const double inner = std::min(QWidget::width(), height()) / 2.0 - width;
    const auto inside = [&](const QPointF& point) { return QLineF(centre, point).length() < inner; };
    if (inside(r.topLeft()) && inside(r.topRight()) && inside(r.bottomLeft()) && inside(r.bottomRight()))
        return;
    QPainter p(this);
    paint(p, QRectF(rect()), drawn, width, Environment::of(this).appearance);
}
