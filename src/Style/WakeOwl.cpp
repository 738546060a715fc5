// SPDX-License-Identifier: MIT
#include "Style/WakeOwl.h"

#include "Platform/Identity.h"
#include "Style/Environment.h"
#include "Style/Motion.h"
#include "Style/OwlGlyph.h"
#include "Style/Theme.h"
#include "Style/WakeOwlShape.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Decoration: present in the tree but invisible to assistive technology, which hears the state from
// the views around the owl.
class HiddenAccessible : public QAccessibleWidget {
  public:
    explicit HiddenAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    // Keeps the state the widget really has and only adds the invisible flag.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// Null for other objects leaves them to the remaining accessibility factories.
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

// The openness starts at its final value, so a new owl appears in its state without an animation.
// The size policy has to announce height-for-width, or layouts would not ask heightForWidth().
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
    // Starts from the openness shown now, not from the old end value, so a change in the middle of
    // an animation turns round without a jump. An owl stopped at 0.4 goes on from 0.4.
    motion->animate(currentOpenness, awake ? 1.0 : 0.0, Environment::of(this).reduceMotion);
}

// An invalid colour returns the owl to the theme's secondary colour, which paintEvent() looks up
// anew each time and so follows the appearance.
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

// Returns false, with nothing drawn, for a missing or inactive painter. The caller's painter state
// is restored.
bool WakeOwl::drawPanelGlyph(QPainter* painter, const QRectF& rect, bool isAwake, const QColor& colour) {
    if (!painter || !painter->isActive()) return false;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(WakeOwlShape{isAwake ? 1.0 : 0.0}.path(rect), colour);
    painter->restore();
    return true;
}

WakeOwl::GlyphImage WakeOwl::glyphImage(bool isAwake, const std::optional<QColor>& tint, double height,
                                        double dpr) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the result is then empty.
    if (!(height > 0) || !(dpr > 0)) return {};
    // The width is rounded up in logical units first and in pixels after that, so the owl's box
    // always fits the image.
    const double width = std::ceil(height * owlAspect());
    QImage image(qCeil(width * dpr), qCeil(height * dpr), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    drawPanelGlyph(&p, QRectF(0, 0, width, height), isAwake, tint.value_or(QColor(Qt::black)));
    p.end();
    // The second value is true when no tint was given, and the owl is then plain black.
    return {image, !tint.has_value()};
}

QColor WakeOwl::haloColor(const QColor& glyph) {
    // Relative luminance as the contrast formula counts it.
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * channel(glyph.redF()) + 0.7152 * channel(glyph.greenF()) + 0.0722 * channel(glyph.blueF());
    // A light glyph gets a dark outline and a dark one a white outline. Pure red has a luminance
    // of 0.2126 and gets the dark one; pure blue, at 0.0722, gets white.
    return luminance > 0.18 ? QColor(0x1a, 0x1a, 0x1a) : QColor(Qt::white);
}

QImage WakeOwl::panelImage(bool isAwake, const std::optional<QColor>& tint, double height, double dpr) {
    // NaN is refused here too, which also keeps it out of the map's key, where it would have no
    // place in the order.
    if (!(height > 0) || !(dpr > 0)) return {};
    // The outline's path union is the costly part and the owl has only a handful of looks, so each
    // look is drawn once per size.
    using Key = std::tuple<bool, QRgb, bool, double, double>;
    static std::map<Key, QImage> drawn;
    // Whether there is a tint is kept apart from its value, since a fully transparent black tint
    // also has the value 0. Sizes are compared exactly, so heights of 22 and 22.5 are two entries,
    // and entries stay until the process ends.
    const Key key{isAwake, tint ? tint->rgba() : 0, tint.has_value(), height, dpr};
    if (const auto it = drawn.find(key); it != drawn.end()) return it->second;
    return drawn[key] = drawPanelImage(isAwake, tint, height, dpr);
}

QImage WakeOwl::drawPanelImage(bool isAwake, const std::optional<QColor>& tint, double height, double dpr) {
    const double width = std::ceil(height * owlAspect());
    QImage image(qCeil(width * dpr), qCeil(height * dpr), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    // One pixel of outline at the smallest panel size, growing with the icon.
    const double halo = std::max(1.0 / dpr, height / 16.0);
    // The owl is inset by the outline's width so that the outline still fits in the image. At
    // height 22 and ratio 1 that is 22 / 16 = 1.375.
    const QRectF owl = WakeOwlShape::owlRect(QRectF(0, 0, width, height).adjusted(halo, halo, -halo, -halo));
    const QPainterPath glyph = WakeOwlShape{isAwake ? 1.0 : 0.0}.path(owl);
    const QColor fill = tint.value_or(QColor(Qt::black));
    QPainterPathStroker stroker;
    // A stroke lies half on each side of the path, so twice the width leaves one halo outside the
    // owl.
    stroker.setWidth(2 * halo);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The union fills the owl's own area as well, so no gap shows between outline and glyph. The
    // glyph has to be painted second, as it covers the inner half of the stroke.
    p.fillPath(stroker.createStroke(glyph).united(glyph), haloColor(fill));
    p.fillPath(glyph, fill);
    p.end();
    return image;
}

// Draws from the painter's origin, with every measure a share of size: at 100 the corner radius is
// 22 and the owl 62 high, starting 19 from the top. The accent is the dark appearance's in either
// mode, so the icon does not change with it.
void WakeOwl::paintApplicationIcon(QPainter& p, double size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, size, size);
    QPainterPath background;
    background.addRoundedRect(tile, size * 0.22, size * 0.22);
    p.fillPath(background, Theme::iconGradient(tile.topLeft(), tile.bottomLeft()));
    const double height = size * 0.62;
    const double width = height * owlAspect();
    drawPanelGlyph(&p, QRectF((size - width) / 2, (size - height) / 2, width, height), true,
                   Theme::accent(Appearance::dark));
    p.restore();
}

QImage WakeOwl::applicationIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the rounded tile are never painted, so they must be cleared beforehand.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintApplicationIcon(p, size);
    return image;
}

QString WakeOwl::symbolicIconName(bool isAwake) {
    return QString::fromLatin1(Identity::desktopId) +
           (isAwake ? QStringLiteral("-awake-symbolic") : QStringLiteral("-sleeping-symbolic"));
}
