// SPDX-License-Identifier: MIT
#include "Blocks/SwitchToggle.h"

#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "Style/Theme.h"

#include <QPainter>
#include <QPainterPath>

// Draws a checkable button as a capsule track with a sliding knob, leaving clicks, keys and the
// checked state to QAbstractButton. The track size picked at construction feeds both the size hint
// and the painted geometry, and each paint reads the checked, pressed, enabled and focus states
// afresh.
SwitchToggle::SwitchToggle(const QString& spokenLabel, Size size, QWidget* parent)
    : QAbstractButton(parent), size(size) {
    setCheckable(true);
    setText(spokenLabel);
    setAccessibleName(spokenLabel);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

namespace {
constexpr int ringRoom = 3; // around the track, for the focus ring
}

QSize SwitchToggle::trackSize() const {
    return size == Size::small ? QSize(32, 18) : QSize(40, 22);
}

QSize SwitchToggle::sizeHint() const {
    // The hint adds the ring room on all four sides, so the small 32 by 18 track asks for 38 by
    // 24.
    return trackSize().grownBy(QMargins(ringRoom, ringRoom, ringRoom, ringRoom));
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    const Environment env = Environment::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF track = trackSize();
    const QRectF r((width() - track.width()) / 2, (height() - track.height()) / 2, track.width(),
                   track.height());
    const double radius = r.height() / 2;
    QColor fill = isChecked() ? Theme::accent(env.appearance)
                              : Theme::withOpacity(Theme::primary(env.appearance), 0.14);
    if (!isEnabled()) fill = Theme::withOpacity(fill, 0.45);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, fill);
    if (env.increaseContrast) {
        p.setPen(QPen(Theme::primary(env.appearance), 1));
        p.drawPath(path);
    }
    const double inset = 2;
    // The regular track is 22 high, so its knob is 22 - 4 = 18 wide; when on, it starts 40 - 2 -
    // 18 = 20 from the track's left edge.
    const double knob = r.height() - 2 * inset;
    const double x = isChecked() ? r.right() - inset - knob : r.left() + inset;
    const QRectF knobRect(x, r.top() + inset, knob, knob);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knobRect.translated(0, 0.6));
    p.setBrush(isDown() ? QColor(236, 236, 236) : QColor(255, 255, 255));
    p.drawEllipse(knobRect);
    // Rectangle and radius grow by the same 2, which keeps the ring's curve parallel to the
    // capsule's.
    if (hasFocus()) paintFocusRing(p, r.adjusted(-2, -2, 2, 2), radius + 2, env.appearance);
}
