// SPDX-License-Identifier: MIT
#include "Style/WakeOwl.h"

#include "Style/Environment.h"
#include "Style/Motion.h"
#include "Style/OwlGlyph.h"
#include "Style/Theme.h"
#include "Style/WakeOwlShape.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <cmath>

namespace {

// Decoration: present in the tree but invisible to assistive technology, which hears the state from
// the views around the owl.
class HiddenAccessible : public QAccessibleWidget {
  public:
    explicit HiddenAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* owlAccessible(const QString&, QObject* object) {
    if (auto* owl = dynamic_cast<WakeOwl*>(object)) return new HiddenAccessible(owl);
    return nullptr;
}

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(owlAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace

WakeOwl::WakeOwl(bool isAwake, QWidget* parent)
    : QWidget(parent), awake(isAwake), currentOpenness(isAwake ? 1 : 0),
      motion(new Motion(Theme::owlSpring(), this)) {
    installAccessibleFactory();
    setObjectName(QStringLiteral("WakeOwl"));
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        currentOpenness = v.toDouble();
        update();
    });
}

void WakeOwl::setAwake(bool isAwake) {
    if (isAwake == awake) return;
    awake = isAwake;
    motion->animate(currentOpenness, awake ? 1.0 : 0.0, Environment::of(this).reduceMotion);
}

void WakeOwl::setColor(const QColor& c) {
    colour = c;
    update();
}

int WakeOwl::heightForWidth(int width) const {
    return qRound(width / owlAspect());
}

void WakeOwl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = colour.isValid() ? colour : Theme::secondary(Environment::of(this).appearance);
    p.fillPath(WakeOwlShape{currentOpenness}.path(QRectF(rect())), fill);
}

bool WakeOwl::drawMenuBarGlyph(QPainter* painter, const QRectF& rect, bool isAwake, const QColor& colour) {
    if (!painter || !painter->isActive()) return false;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(WakeOwlShape{isAwake ? 1.0 : 0.0}.path(rect), colour);
    painter->restore();
    return true;
}

WakeOwl::MenuBarImage WakeOwl::menuBarImage(bool isAwake, const std::optional<QColor>& tint, double height,
                                            double dpr) {
    if (!(height > 0) || !(dpr > 0)) return {};
    const double width = std::ceil(height * owlAspect());
    QImage image(qCeil(width * dpr), qCeil(height * dpr), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    drawMenuBarGlyph(&p, QRectF(0, 0, width, height), isAwake, tint.value_or(QColor(Qt::black)));
    p.end();
    return {image, !tint.has_value()};
}
