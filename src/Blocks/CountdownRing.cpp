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
#include <limits>
#include <numbers>

namespace {

constexpr double minimumShare = 0.002;
constexpr int sweepMs = 1000;
constexpr double faintOpacity = 0.55; // the arc's start, against the opaque accent at its head
// A drift of the arc's colours smaller than this many steps of 1/255 is not seen: its body waits.
constexpr double visibleDrift = 1;
constexpr int antialiasMargin = 2;

// The circle the middle of the stroke follows, in the square centred in rect.
QRectF strokeCircle(const QRectF& rect, double lineWidth) {
    const double side = std::min(rect.width(), rect.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(rect.center());
    const double half = lineWidth / 2;
    return square.adjusted(half, half, -half, -half);
}

// The point a share of the circle clockwise from the top.
QPointF pointAt(const QRectF& circle, double share) {
    const double angle = (0.25 - share) * 2 * std::numbers::pi;
    return circle.center() +
           QPointF(std::cos(angle) * circle.width() / 2, -std::sin(angle) * circle.height() / 2);
}

QPainterPath arcPath(const QRectF& circle, double share) {
    QPainterPath path;
    path.arcMoveTo(circle, 90);
    path.arcTo(circle, 90, -share * 360);
    return path;
}

} // namespace

CountdownRing::CountdownRing(double progress, bool isActive, double lineWidth, QWidget* parent)
    : QWidget(parent), currentProgress(progress), active(isActive), width(lineWidth),
      drawn(shown(progress, isActive)), wholeArcDrawn(drawn), sweep(new QTimer(this)) {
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
    const double before = drawn;
    drawn = done ? sweepTo : sweptShare();
    if (done) sweep->stop();
    repaintArc(before, drawn);
}

void CountdownRing::shareFrame() {
    if (!isSweeping()) return;
    const double side = std::min(QWidget::width(), height()) * devicePixelRatioF();
    const bool due = std::abs(sweptShare() - drawn) * std::numbers::pi * side >= 0.5;
    if (!due && sweepClock.elapsed() < sweepMs) return;
    advanceSweep();
    if (isSweeping()) sweep->start();
}

void CountdownRing::repaintArc(double from, double to) {
    // The track never changes: only the stretch the head crossed, or the whole arc once its gradient
    // has drifted by a visible step since it was last painted whole.
    const QRectF area(rect());
    const bool whole = gradientDrift(wholeArcDrawn, to) >= visibleDrift;
    const QRectF changed =
        whole ? arcBounds(area, 0, std::max(from, to), width) : arcBounds(area, from, to, width);
    if (whole) wholeArcDrawn = to;
    const int m = antialiasMargin;
    update(changed.toAlignedRect().adjusted(-m, -m, m, m));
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
        const double before = drawn;
        drawn = target;
        repaintArc(before, drawn);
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
    wholeArcDrawn = drawn;
    update();
}

double CountdownRing::gradientDrift(double from, double to) {
    if (qFuzzyCompare(1 + from, 1 + to)) return 0;
    const double shorter = std::min(from, to);
    if (shorter <= 0) return std::numeric_limits<double>::infinity();
    // A point a fraction f along the arc has the opacity faint + (1 − faint)·f/share: moving the head
    // changes it most at the head, by (1 − faint)·Δshare/share.
    return 255 * (1 - faintOpacity) * std::abs(to - from) / shorter;
}

QRectF CountdownRing::headBounds(const QRectF& rect, double share, double lineWidth) {
    const double half = lineWidth / 2;
    const QPointF head = pointAt(strokeCircle(rect, lineWidth), share);
    return {head.x() - half, head.y() - half, lineWidth, lineWidth};
}

QRectF CountdownRing::arcBounds(const QRectF& rect, double from, double to, double lineWidth) {
    const double lo = std::clamp(std::min(from, to), 0.0, 1.0);
    const double hi = std::clamp(std::max(from, to), 0.0, 1.0);
    if (hi <= 0) return {};
    QRectF bounds = headBounds(rect, lo, lineWidth) | headBounds(rect, hi, lineWidth);
    // Between its ends the stretch reaches furthest where it crosses the right, bottom, left or top.
    for (const double extreme : {0.25, 0.5, 0.75})
        if (lo < extreme && extreme < hi) bounds |= headBounds(rect, extreme, lineWidth);
    return bounds;
}

QConicalGradient CountdownRing::arcGradient(const QPointF& centre, double share, const QColor& accent) {
    // Qt's conical gradient runs counter-clockwise from its angle, so a point a fraction f clockwise
    // from the top sits at position 1 − f: the arc's start is position 1, its end 1 − share.
    QConicalGradient gradient(centre, 90);
    const QColor faint = Theme::withOpacity(accent, faintOpacity);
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
    const double half = lineWidth / 2;
    const QRectF circle = strokeCircle(rect, lineWidth);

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
