// SPDX-License-Identifier: MIT
#include "Style/PrimaryActionButton.h"

#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "Style/Motion.h"
#include "Style/SurfaceShape.h"
#include "Style/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>

// Runs a custom-painted push button whose pressed look is a number from 0 to 1. The base class's
// pressed and released signals start the motion, each value it yields is stored and triggers a
// repaint, and painting hands that amount to the style. Size hints add the shadow margins around
// the style's size, and painting, hit testing and the focus ring all take them off again through
// the same capsule rectangle.
PrimaryActionButton::PrimaryActionButton(const QString& text, PrimaryActionButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style(style), motion(new Motion(Animation::easeOut(0.12), this)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Tab alone brings focus, so a click does not call up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(style.isCompact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { pressedChanged(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressedChanged(false); });
    connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pressed = v.toDouble();
        update();
    });
}

void PrimaryActionButton::setButtonStyle(const PrimaryActionButtonStyle& s) {
    style = s;
    setSizePolicy(style.isCompact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Compactness feeds both the policy and the size hint, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize PrimaryActionButton::sizeHint() const {
    const QFont font =
        style.isCompact ? textFont(TextStyle::body, {QFont::DemiBold}) : textFont(TextStyle::headline);
    const QFontMetricsF m(font);
    const QSizeF size = style.minimumSize({m.horizontalAdvance(text()), m.height()});
    const QMargins margins = shadowMargins();
    // Rounded up so that the label is not cut; a style size of 120 by 32 becomes 128 by 39 with
    // the margins.
    return QSize(qCeil(size.width()), qCeil(size.height())).grownBy(margins);
}

QSize PrimaryActionButton::minimumSizeHint() const {
    const QMargins m = shadowMargins();
    // A full-width button may be squeezed down to its margins, 8 wide, but keeps its height.
    return style.isCompact ? sizeHint() : QSize(m.left() + m.right(), sizeHint().height());
}

QRectF PrimaryActionButton::capsuleRect() const {
    return QRectF(rect().marginsRemoved(shadowMargins()));
}

void PrimaryActionButton::pressedChanged(bool down) {
    // The pressed look has its own fixed ease; it is not a state change of the view.
    motion->animate(pressed, down ? 1.0 : 0.0, false);
}

void PrimaryActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    style.paint(p, capsuleRect(), text(), isEnabled(), pressed, Environment::of(this));
    paintFocus(p);
}

void PrimaryActionButton::paintFocus(QPainter& p) const {
    if (!hasFocus()) return;
    // Just outside the capsule, in the room its shadow takes.
    const QRectF ring = capsuleRect().adjusted(-2.5, -2.5, 2.5, 2.5);
    paintFocusRing(p, ring, ring.height() / 2, Environment::of(this).appearance);
}

// The shadow margins and the corners outside the round ends do not press the button.
bool PrimaryActionButton::hitButton(const QPoint& pos) const {
    return SurfaceShape::capsule(capsuleRect()).path().contains(QPointF(pos));
}
