// SPDX-License-Identifier: MIT
#include "Onboarding/PageDots.h"

#include "Style/Environment.h"
#include "Style/Motion.h"
#include "Style/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
// Draws a row of page dots and moves the highlight smoothly between them. A page change updates
// the index and the spoken label at once, while a fractional position travels to the new index and
// repaints on the way. Width and colour both derive from each dot's distance to that position, so
// neighbours trade length and accent together.
constexpr double dotHeight = 7;
constexpr double dotSide = 7;
constexpr double currentWidth = 18;
constexpr double spacing = 6;

// Blends alpha as well as colour, since the idle dots are translucent: t = 0 gives a, t = 1 gives
// b.
QColor mix(const QColor& a, const QColor& b, double t) {
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                            float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}
} // namespace

PageDots::PageDots(int count, int current, QWidget* parent)
    : QWidget(parent), pages(count), index(current), position(current), motion(new Motion({}, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(spokenLabel(count, current));
    QObject::connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        position = v.toDouble();
        update();
    });
}

QString PageDots::spokenLabel(int count, int current) {
    return QStringLiteral("Page %1 of %2").arg(current + 1).arg(count);
}

void PageDots::setCurrent(int current) {
    if (current == index) return;
    index = current;
    setAccessibleName(spokenLabel(pages, index));
    if (isVisible()) {
        // Starts from the position now on screen, not the previous index, so a change in
        // mid-animation continues without a jump.
        motion->animate(position, double(index), Environment::of(this).reduceMotion);
    } else {
        position = index;
        update();
    }
}

double PageDots::emphasis(int i) const {
    // At position 1.25, dot 1 gets 0.75, dot 2 gets 0.25 and the others 0.
    return std::clamp(1 - std::abs(position - i), 0.0, 1.0);
}

double PageDots::dotWidth(int i) const {
    return dotSide + (currentWidth - dotSide) * emphasis(i);
}

QSize PageDots::sizeHint() const {
    // While the position moves between two pages their widths still add up to 18 + 7, so the hint
    // need not change. Four pages take 18 + 21 + 18 = 57.
    const double width = currentWidth + (pages - 1) * dotSide + std::max(0, pages - 1) * spacing;
    return {int(std::ceil(width)), int(dotHeight) + 2};
}

void PageDots::paintEvent(QPaintEvent*) {
    const Appearance a = Environment::of(this).appearance;
    const QColor idle = Theme::withOpacity(Theme::primary(a), 0.18);
    const QColor lit = Theme::accent(a);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double top = (height() - dotHeight) / 2;
    double x = 0;
    for (int i = 0; i < pages; ++i) {
        const QRectF dot(x, top, dotWidth(i), dotHeight);
        QPainterPath capsule;
        capsule.addRoundedRect(dot, dotHeight / 2, dotHeight / 2);
        p.fillPath(capsule, mix(idle, lit, emphasis(i)));
        x += dot.width() + spacing;
    }
}
