// SPDX-License-Identifier: MIT
#include "Style/ToastView.h"

#include "Style/Environment.h"
#include "Style/Motion.h"
#include "Style/Surface.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"
#include "Style/WakeOwlShape.h"
#include "Style/WindowShape.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double owlSize = 20;
constexpr double gap = 9;
constexpr double padX = 16;
constexpr double padY = 10;
constexpr double margin = 10;

// Both sizeHint() and paintEvent() use this font, so the text is measured as it is drawn.
QFont messageFont() {
    return textFont(TextStyle::callout, {QFont::Medium});
}
} // namespace

ToastView::ToastView(const QString& message, bool isAwake, QWidget* parent)
    : QWidget(parent), text(message), awake(isAwake), motion(new Motion(Animation::spring(0.18, 0.9), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message);
    // Each step of the pop moves the window's cut along with the capsule; otherwise the growing
    // capsule would be clipped to its earlier size.
    connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        popScale = v.toDouble();
        if (cutsWindow) cutWindow();
        update();
    });
}

// The widths added here are the ones paintEvent() takes off again. A message 100 wide and 16 high
// gives 20 + 32 + 20 + 9 + 100 = 181 by 20 + 20 + 20 = 60, as the owl is taller than the text.
QSize ToastView::sizeHint() const {
    const QFontMetricsF m(messageFont());
    const double content = std::max(owlSize, m.height());
    const double width = 2 * margin + 2 * padX + owlSize + gap + m.horizontalAdvance(text);
    const double height = 2 * margin + 2 * padY + content;
    return {qCeil(width), qCeil(height)};
}

// Before the first show this gives the size the pop will start from, so a window cut ahead of
// showing fits the first frame.
double ToastView::scale() const {
    if (shown) return popScale;
    return Environment::of(this).reduceMotion ? 1.0 : 0.96;
}

QRectF ToastView::capsuleRect() const {
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

// Must match the painter's transform in paintEvent(), since the window is cut to it. At 0.96 a
// capsule of 200 × 40 gives 192 × 38.4 about the same centre.
QRectF ToastView::drawnCapsule() const {
    const QRectF capsule = capsuleRect();
    const double s = scale();
    QRectF drawn(QPointF(), capsule.size() * s);
    drawn.moveCenter(capsule.center());
    return drawn;
}

void ToastView::cutWindowToCapsule() {
    cutsWindow = true;
    cutWindow();
}

void ToastView::cutWindow() {
    const QPointF offset = mapTo(window(), QPoint());
    // A shape has no soft edge: kept a point inside the capsule, it leaves out the edge's half-covered
    // pixels, which would show dark on a display that does not blend them.
    WindowShape::cut(*window(), SurfaceShape::capsule(drawnCapsule().translated(offset)).inset(1));
}

void ToastView::showEvent(QShowEvent*) {
    // The pop plays only for the first show; later ones keep the scale reached.
    if (shown) return;
    shown = true;
    const bool reduceMotion = Environment::of(this).reduceMotion;
    if (reduceMotion) {
        popScale = 1; // only the panel's fade remains
        return;
    }
    motion->animate(0.96, 1.0, false);
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Environment env = Environment::of(this);
    const QRectF capsule = capsuleRect();
    const double s = scale();
    // Scales about the capsule's centre. The layout below stays at full size, so the text is not
    // laid out anew at each step.
    p.translate(capsule.center());
    p.scale(s, s);
    p.translate(-capsule.center());

    const SurfaceShape shape{capsule, 999};
    Surface::background(p, SurfaceStyle::hud, shape, env);

    const QRectF content = capsule.adjusted(padX, padY, -padX, -padY);
    const QRectF owl(content.left(), content.center().y() - owlSize / 2, owlSize, owlSize);
    const QColor owlColour = awake ? Theme::accent(env.appearance) : Theme::secondary(env.appearance);
    p.fillPath(WakeOwlShape{awake ? 1.0 : 0.0}.path(owl), owlColour);

    p.setFont(messageFont());
    p.setPen(Theme::primary(env.appearance));
    const QRectF textRect = content.adjusted(owlSize + gap, 0, 0, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);

    Surface::overlay(p, SurfaceStyle::hud, shape, env);
}
