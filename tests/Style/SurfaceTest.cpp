// SPDX-License-Identifier: MIT
#include "Style/Surface.h"
#include "Style/Theme.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints surface styles into small off-screen images and reads the pixels back. Every image starts
// transparent and holds the same rectangle, so whatever alpha is found came from Surface::paint,
// and two images can be compared point by point. The painting tests differ in the Environment and
// style they pass in, which shows what each setting adds to the fill or the edge. The last test
// leaves painting aside and checks the geometry of SurfaceShape.
const QRectF shapeRect(10, 10, 120, 40);

// The image leaves 10 pixels free on each side of the shape (10 + 120 + 10 by 10 + 40 + 10), so
// paint that spilled over the edge would still land in it and widen paintedBounds.
QImage paint(SurfaceStyle style, const Environment& env, double radius = 10) {
    QImage image(140, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Surface::paint(p, style, {shapeRect, radius}, env);
    return image;
}

// The box of every pixel that received any paint.
QRect paintedBounds(const QImage& image) {
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel; an image
    // without paint therefore returns a null box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) box |= QRect(x, y, 1, 1);
    return box;
}

// The loops below cover only what is listed here, so a new style has to be added by hand.
const SurfaceStyle allStyles[] = {SurfaceStyle::panel, SurfaceStyle::header, SurfaceStyle::card,
                                  SurfaceStyle::chip, SurfaceStyle::hud};

TEST(SurfaceTest, ReduceTransparencyGivesAnOpaqueSystemColourForEveryStyle) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        for (SurfaceStyle style : allStyles) {
            Environment env;
            env.appearance = a;
            env.reduceTransparency = true;
            // (70, 30) is the centre of the shape, well away from the hairline and border at its
            // edge.
            const QColor centre = paint(style, env).pixelColor(70, 30);
            EXPECT_EQ(centre.alpha(), 255) << int(style);
            const bool windowLike = style == SurfaceStyle::panel || style == SurfaceStyle::hud;
            EXPECT_EQ(centre.rgb(),
                      (windowLike ? Theme::windowBackground(a) : Theme::controlBackground(a)).rgb());
            // Without the setting nothing is opaque.
            env.reduceTransparency = false;
            EXPECT_LT(paint(style, env).pixelColor(70, 30).alpha(), 255) << int(style);
        }
    }
}

TEST(SurfaceTest, ContrastBorderLiesInsideTheShapeAndTheEdgeDoesNotGrow) {
    for (SurfaceStyle style : allStyles) {
        for (bool reduceTransparency : {false, true}) {
            Environment plain;
            plain.reduceTransparency = reduceTransparency;
            // Copied from plain, so the two paintings differ in the contrast setting alone.
            Environment contrast = plain;
            contrast.increaseContrast = true;
            const QImage without = paint(style, plain);
            const QImage with = paint(style, contrast);
            EXPECT_EQ(paintedBounds(with), paintedBounds(without)) << int(style);
            // The QRectF's right is 130 while the last pixel column inside it is 129, so the limit
            // leaves one column of slack.
            EXPECT_LE(paintedBounds(with).right(), int(shapeRect.right()));
            // On the left edge, mid-height: the 1-point border darkens the edge pixel.
            const QColor edgeWith = with.pixelColor(10, 30);
            const QColor edgeWithout = without.pixelColor(10, 30);
            EXPECT_NE(edgeWith, edgeWithout) << int(style);
            const bool tinted = style != SurfaceStyle::panel && style != SurfaceStyle::hud;
            // A tint is faint, so the border raises the alpha clearly. An opaque fill is already
            // at 255 and cannot rise, which leaves only the colour comparison above.
            if (tinted && !reduceTransparency) {
                EXPECT_GT(edgeWith.alpha(), edgeWithout.alpha() + 60) << int(style);
            }
            // Two points in, the content is untouched by the border.
            EXPECT_EQ(with.pixelColor(13, 30), without.pixelColor(13, 30)) << int(style);
        }
    }
}

TEST(SurfaceTest, CardsAndChipsGetTheTintAndHairline) {
    Environment env;
    const QImage card = paint(SurfaceStyle::card, env);
    const QImage chip = paint(SurfaceStyle::chip, env);
    EXPECT_EQ(card, chip);
    // 0.85 * 0.05 is 0.0425, about 11 of 255.
    EXPECT_NEAR(card.pixelColor(70, 30).alphaF(), 0.85 * 0.05, 0.01);
    EXPECT_GT(card.pixelColor(10, 30).alpha(), card.pixelColor(70, 30).alpha());
}

TEST(SurfaceTest, ShapesInsetEvenlyAndBecomeCapsules) {
    const SurfaceShape capsule = SurfaceShape::capsule(QRectF(0, 0, 100, 30));
    EXPECT_TRUE(capsule.isCapsule());
    EXPECT_EQ(capsule.path().boundingRect(), QRectF(0, 0, 100, 30));
    const SurfaceShape rounded{QRectF(0, 0, 100, 60), 12};
    EXPECT_FALSE(rounded.isCapsule());
    // Each side moves in by 0.5, so 100 by 60 becomes 99 by 59, and the radius shrinks by the same
    // 0.5 to keep the gap even round the corners.
    EXPECT_EQ(rounded.inset(0.5).rect, QRectF(0.5, 0.5, 99, 59));
    EXPECT_DOUBLE_EQ(rounded.inset(0.5).cornerRadius, 11.5);
    // Inside the box but outside the arc: the corner's centre is (12, 12), about 16.3 away, and
    // the radius is 12.
    EXPECT_FALSE(rounded.path().contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(rounded.path().contains(QPointF(50, 0.5)));
    EXPECT_TRUE((SurfaceShape{QRectF(), 5}.path().isEmpty()));
}

} // namespace
