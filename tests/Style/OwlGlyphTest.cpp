// SPDX-License-Identifier: MIT
#include "Style/OwlGlyph.h"
#include "Style/WakeOwl.h"
#include "Style/WakeOwlShape.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Renders a glyph path black on transparent, 1 design unit = `scale` pixels, with the design origin
// mapped so design points can be probed directly.
struct Render {
    QImage image;
    QRectF rect;
    double scale;

    QColor at(QPointF design) const {
        const QRectF& b = owlOutlineBounds();
        const QPointF px = rect.topLeft() + (design - b.topLeft()) * scale;
        return image.pixelColor(px.toPoint());
    }
};

Render render(double openness, double scale = 4) {
    const QRectF& b = owlOutlineBounds();
    Render r{QImage(qCeil(b.width() * scale) + 4, qCeil(b.height() * scale) + 4, QImage::Format_ARGB32),
             {},
             scale};
    r.rect = QRectF(2, 2, b.width() * scale, b.height() * scale);
    r.image.fill(Qt::transparent);
    QPainter p(&r.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(owlGlyphPath(r.rect, openness), Qt::black);
    return r;
}

bool opaque(const QColor& c) {
    return c.alpha() > 240;
}
bool clear(const QColor& c) {
    return c.alpha() < 15;
}

TEST(OwlGlyphTest, TightBoundsAndAspect) {
    const QRectF& b = owlOutlineBounds();
    EXPECT_NEAR(b.left(), -50.537, 0.0005);
    EXPECT_NEAR(b.right(), 50.537, 0.0005);
    EXPECT_NEAR(b.top(), 0, 1e-9);
    EXPECT_NEAR(b.bottom(), 102.4, 1e-9);
    EXPECT_NEAR(b.width(), 101.074, 0.001);
    EXPECT_NEAR(owlAspect(), 0.98705, 0.000005);
    // The hull of the control points would be wider: the box really follows the curves.
    EXPECT_LT(b.width(), owlOutlinePath().controlPointRect().width());
}

TEST(OwlGlyphTest, FitAndEyeCentresUseOneScaleFromTheWidth) {
    const QRectF target(10, 20, 101.074 * 2, 500);
    const auto eyes = owlEyeCenters(target);
    const double s = target.width() / owlOutlineBounds().width();
    EXPECT_NEAR(eyes[0].x(), 10 + s * (-22.5 - owlOutlineBounds().left()), 1e-6);
    EXPECT_NEAR(eyes[1].x(), 10 + s * (22.5 - owlOutlineBounds().left()), 1e-6);
    EXPECT_NEAR(eyes[0].y(), 20 + s * 51, 1e-6);
    const QRectF fitted = owlFit(owlOutlinePath(), target).boundingRect();
    EXPECT_NEAR(fitted.left(), 10, 1e-6);
    EXPECT_NEAR(fitted.width(), target.width(), 1e-6);
    EXPECT_NEAR(fitted.height(), 102.4 * s, 1e-6);
}

TEST(OwlGlyphTest, OpenEyesAreRingsAroundSolidPupils) {
    const Render r = render(1);
    for (double x : {-22.5, 22.5}) {
        EXPECT_TRUE(opaque(r.at({x, 51}))) << "pupil centre " << x;
        EXPECT_TRUE(clear(r.at({x, 51 - 12}))) << "ring above the pupil " << x;
        EXPECT_TRUE(clear(r.at({x, 51 + 12}))) << "ring below the pupil " << x;
        EXPECT_TRUE(clear(r.at({x + 12, 51}))) << "ring beside the pupil " << x;
        EXPECT_TRUE(opaque(r.at({x, 51 - 19}))) << "head above the eye " << x;
    }
}

TEST(OwlGlyphTest, ClosedEyesAreCrescentsAtTheBottom) {
    const Render r = render(0);
    for (double x : {-22.5, 22.5}) {
        EXPECT_TRUE(clear(r.at({x, 51 + 13}))) << "crescent at the eye's bottom " << x;
        EXPECT_TRUE(opaque(r.at({x, 51 - 12}))) << "lid over the eye's top " << x;
        EXPECT_TRUE(opaque(r.at({x, 51}))) << "lid over the eye's centre " << x;
    }
}

TEST(OwlGlyphTest, BeakIsAHoleGrownByItsStroke) {
    for (double openness : {0.0, 1.0}) {
        const Render r = render(openness);
        EXPECT_TRUE(clear(r.at({0, 68}))) << "beak middle";
        EXPECT_TRUE(clear(r.at({0, 78.6}))) << "beak tip grown past the triangle";
        EXPECT_TRUE(opaque(r.at({0, 84}))) << "chin under the beak";
        EXPECT_TRUE(opaque(r.at({0, 40}))) << "forehead";
    }
}

TEST(OwlGlyphTest, ShapeClampsOpennessAndCentresInAnyRectangle) {
    const QRectF rect(0, 0, 300, 120);
    EXPECT_EQ(WakeOwlShape{-0.3}.path(rect), WakeOwlShape{0}.path(rect));
    EXPECT_EQ(WakeOwlShape{1.7}.path(rect), WakeOwlShape{1}.path(rect));
    EXPECT_NE(WakeOwlShape{0}.path(rect), WakeOwlShape{1}.path(rect));

    const QRectF wide = WakeOwlShape::owlRect(QRectF(0, 0, 300, 120));
    EXPECT_DOUBLE_EQ(wide.height(), 120);
    EXPECT_NEAR(wide.center().x(), 150, 1e-9);
    const QRectF tall = WakeOwlShape::owlRect(QRectF(0, 0, 100, 400));
    EXPECT_DOUBLE_EQ(tall.width(), 100);
    EXPECT_NEAR(tall.center().y(), 200, 1e-9);
}

TEST(OwlGlyphTest, MenuBarImageSizesTemplateAndTint) {
    const WakeOwl::MenuBarImage small = WakeOwl::menuBarImage(true, std::nullopt, 15, 1);
    EXPECT_EQ(small.image.size(), QSize(15, 15));
    EXPECT_TRUE(small.isTemplate);
    const WakeOwl::MenuBarImage large = WakeOwl::menuBarImage(true, std::nullopt, 30, 1);
    EXPECT_EQ(large.image.size(), QSize(30, 30));

    // Sharp at a higher pixel ratio: more pixels, the same size in points.
    const WakeOwl::MenuBarImage retina = WakeOwl::menuBarImage(false, std::nullopt, 15, 2);
    EXPECT_EQ(retina.image.size(), QSize(30, 30));
    EXPECT_EQ(retina.image.deviceIndependentSize(), QSizeF(15, 15));

    const QColor forehead = small.image.pixelColor(7, 4);
    EXPECT_EQ(forehead.alpha(), 255);
    EXPECT_EQ(forehead.rgb() & 0xFFFFFF, 0u);

    const QColor tint(0xF2, 0xA0, 0x0C);
    const WakeOwl::MenuBarImage tinted = WakeOwl::menuBarImage(true, tint, 30, 1);
    EXPECT_FALSE(tinted.isTemplate);
    EXPECT_EQ(tinted.image.pixelColor(15, 8).rgb(), tint.rgb());
}

TEST(OwlGlyphTest, MenuBarGlyphDrawsNothingWithoutAPainter) {
    EXPECT_FALSE(WakeOwl::drawMenuBarGlyph(nullptr, QRectF(0, 0, 15, 15), true, Qt::black));
    QPainter inactive;
    EXPECT_FALSE(WakeOwl::drawMenuBarGlyph(&inactive, QRectF(0, 0, 15, 15), true, Qt::black));
}

} // namespace
