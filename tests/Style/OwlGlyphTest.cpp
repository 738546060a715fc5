// SPDX-License-Identifier: MIT
#include "Style/OwlGlyph.h"
#include "Contrast.h"
#include "Style/WakeOwl.h"
#include "Style/WakeOwlShape.h"

#include "Style/Theme.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Renders a glyph path black on transparent, 1 design unit = `scale` pixels, with the design origin
// mapped so design points can be probed directly.
struct Render {
    QImage image;
    QRectF rect;
    double scale;

    // Maps a design point to a pixel: subtract the bounds' corner, multiply by the scale, add the
    // rectangle's corner. At scale 4 the right eye's centre (22.5, 51) gives x = 2 + (22.5 +
    // 50.537) * 4 = 294.1 and y = 2 + 51 * 4 = 206, read at pixel (294, 206).
    QColor at(QPointF design) const {
        const QRectF& b = owlOutlineBounds();
        const QPointF px = rect.topLeft() + (design - b.topLeft()) * scale;
        return image.pixelColor(px.toPoint());
    }
};

Render render(double openness, double scale = 4) {
    const QRectF& b = owlOutlineBounds();
    // The four extra pixels leave a two pixel margin around the rectangle set below, so
    // antialiased edges are not cut off by the image's border.
    Render r{QImage(qCeil(b.width() * scale) + 4, qCeil(b.height() * scale) + 4, QImage::Format_ARGB32),
             {},
             scale};
    // The rectangle keeps the proportions of the bounds. A glyph fitted by its width then gets
    // exactly `scale`, which the mapping in at() relies on.
    r.rect = QRectF(2, 2, b.width() * scale, b.height() * scale);
    r.image.fill(Qt::transparent);
    QPainter p(&r.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(owlGlyphPath(r.rect, openness), Qt::black);
    return r;
}

// Alpha from 15 to 240 is neither opaque nor clear, so a probe that lands on an antialiased edge
// fails whichever of the two is expected.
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
    // The width gives a scale of about 2, for which a height of 204.8 would do. The height of 500
    // is far more, so a fit that took its scale from the height would fail here.
    const QRectF target(10, 20, 101.074 * 2, 500);
    const auto eyes = owlEyeCenters(target);
    const double s = target.width() / owlOutlineBounds().width();
    // With s = 2 the eyes fall at x = 10 + 2 * 28.037 = 66.07 and 10 + 2 * 73.037 = 156.07. The y
    // below needs no such offset, because the bounds start at 0.
    EXPECT_NEAR(eyes[0].x(), 10 + s * (-22.5 - owlOutlineBounds().left()), 1e-6);
    EXPECT_NEAR(eyes[1].x(), 10 + s * (22.5 - owlOutlineBounds().left()), 1e-6);
    EXPECT_NEAR(eyes[0].y(), 20 + s * 51, 1e-6);
    const QRectF fitted = owlFit(owlOutlinePath(), target).boundingRect();
    EXPECT_NEAR(fitted.left(), 10, 1e-6);
    EXPECT_NEAR(fitted.width(), target.width(), 1e-6);
    EXPECT_NEAR(fitted.height(), 102.4 * s, 1e-6);
}

// The probes bracket the shapes: the pupil ends and the ring begins within 12 units of the centre,
// and above the eye the ring has ended by 19 units.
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
        // This probe tells the two states apart: the same point is clear in an open eye. The
        // centre probed next is filled in both, by the pupil when open and by the lid when closed.
        EXPECT_TRUE(opaque(r.at({x, 51 - 12}))) << "lid over the eye's top " << x;
        EXPECT_TRUE(opaque(r.at({x, 51}))) << "lid over the eye's centre " << x;
    }
}

TEST(OwlGlyphTest, BeakIsAHoleGrownByItsStroke) {
    // Both ends of the openness range are drawn, since the beak must not change with the eyes.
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
    // Without this the two equalities above would also hold for a path that ignored openness
    // altogether.
    EXPECT_NE(WakeOwlShape{0}.path(rect), WakeOwlShape{1}.path(rect));

    // Here the height is the limit, so the owl takes all 120 of it and is centred across the
    // width. The 100 by 400 rectangle below is the opposite case, limited by its width and centred
    // down the height.
    const QRectF wide = WakeOwlShape::owlRect(QRectF(0, 0, 300, 120));
    EXPECT_DOUBLE_EQ(wide.height(), 120);
    EXPECT_NEAR(wide.center().x(), 150, 1e-9);
    const QRectF tall = WakeOwlShape::owlRect(QRectF(0, 0, 100, 400));
    EXPECT_DOUBLE_EQ(tall.width(), 100);
    EXPECT_NEAR(tall.center().y(), 200, 1e-9);
}

TEST(OwlGlyphTest, GlyphImageSizesTemplateAndTint) {
    const WakeOwl::GlyphImage small = WakeOwl::glyphImage(true, std::nullopt, 15, 1);
    EXPECT_EQ(small.image.size(), QSize(15, 15));
    EXPECT_TRUE(small.isTemplate);
    const WakeOwl::GlyphImage large = WakeOwl::glyphImage(true, std::nullopt, 30, 1);
    EXPECT_EQ(large.image.size(), QSize(30, 30));

    // Sharp at a higher pixel ratio: more pixels, the same size in points.
    const WakeOwl::GlyphImage retina = WakeOwl::glyphImage(false, std::nullopt, 15, 2);
    // QImage::size() counts device pixels, 15 points at ratio 2, while deviceIndependentSize()
    // divides the ratio out again.
    EXPECT_EQ(retina.image.size(), QSize(30, 30));
    EXPECT_EQ(retina.image.deviceIndependentSize(), QSizeF(15, 15));

    const QColor forehead = small.image.pixelColor(7, 4);
    EXPECT_EQ(forehead.alpha(), 255);
    // A QRgb carries alpha in its top byte, so opaque black is 0xFF000000. The mask leaves the
    // colour alone to compare.
    EXPECT_EQ(forehead.rgb() & 0xFFFFFF, 0u);

    const QColor tint(0xF2, 0xA0, 0x0C);
    const WakeOwl::GlyphImage tinted = WakeOwl::glyphImage(true, tint, 30, 1);
    EXPECT_FALSE(tinted.isTemplate);
    // QColor::rgb() reports full alpha whatever the colour's own, so this compares the colour
    // channels only.
    EXPECT_EQ(tinted.image.pixelColor(15, 8).rgb(), tint.rgb());
}

TEST(OwlGlyphTest, PanelGlyphDrawsNothingWithoutAPainter) {
    EXPECT_FALSE(WakeOwl::drawPanelGlyph(nullptr, QRectF(0, 0, 15, 15), true, Qt::black));
    // A painter that was never begun on a device is not active. It must be refused just like a
    // null one.
    QPainter inactive;
    EXPECT_FALSE(WakeOwl::drawPanelGlyph(&inactive, QRectF(0, 0, 15, 15), true, Qt::black));
}

using test::contrast;

// The RGB32 target has no transparency, so each pixel read from the result is the colour a viewer
// would see, with translucent edges already blended into the background.
QImage over(const QImage& picture, QColor background) {
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

// The panel's picture, composed over a dark and a light panel it knows nothing of: along every row
// every point of the owl's edge is within its outline's width of a pixel that stands out at 3:1 or
// more; a good part of the owl stands out; and the awake and the sleeping owl differ visibly.
TEST(OwlGlyphTest, PanelPictureReadsOnDarkAndLightPanels) {
    const QColor panels[] = {QColor(0x2b, 0x2b, 0x2b), QColor(0xf2, 0xf2, 0xf2)};
    const std::optional<QColor> tints[] = {std::nullopt, Theme::accent(Appearance::light),
                                           Theme::accent(Appearance::dark)};
    for (int height : {16, 22, 24, 32}) {
        for (const std::optional<QColor>& tint : tints) {
            for (const QColor& panel : panels) {
                const QRgb ground = panel.rgb();
                // Indexed by the awake flag: 0 is the sleeping owl, 1 the waking one. Both are
                // kept for the comparison after the loop.
                QImage composed[2];
                for (bool awake : {false, true}) {
                    const QImage picture = WakeOwl::panelImage(awake, tint, height, 1);
                    ASSERT_EQ(picture.height(), height);
                    const QImage seen = over(picture, panel);
                    composed[awake] = seen;
                    // A lambda, because GoogleTest evaluates the streamed message only when an
                    // expectation fails.
                    const auto what = [&] {
                        return QStringLiteral("height %1, %2, %3 on %4")
                            .arg(height)
                            .arg(tint ? tint->name() : QStringLiteral("untinted"), awake ? "awake" : "asleep",
                                 panel.name())
                            .toStdString();
                    };
                    // The silhouette's edge: opaque pixels with a see-through neighbour (or the border).
                    const auto opaque = [&](int x, int y) {
                        // The range check has to come first, as pixel() must not be asked for a
                        // point outside the image. Points outside count as see-through, which
                        // makes shape pixels on the border edge pixels.
                        return x >= 0 && y >= 0 && x < picture.width() && y < picture.height() &&
                               qAlpha(picture.pixel(x, y)) >= 128;
                    };
                    // Gives 2 for a height of 16 and 3 for 22, 24 and 32.
                    const int reach = int(std::ceil(height / 16.0)) + 1; // the outline and one pixel more
                    int edge = 0, edged = 0, shape = 0, standing = 0;
                    for (int y = 0; y < picture.height(); ++y) {
                        for (int x = 0; x < picture.width(); ++x) {
                            if (!opaque(x, y)) continue;
                            ++shape;
                            // Shape is judged on the picture's own alpha, but contrast on the
                            // composed image, where the panel shows through translucent pixels.
                            standing += contrast(seen.pixel(x, y), ground) >= 3;
                            if (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1))
                                continue;
                            ++edge;
                            bool near = false;
                            // Searches a square around the edge pixel, itself included, 5 by 5 at
                            // reach 2 and 7 by 7 at reach 3, and stops at the first pixel that
                            // stands out.
                            for (int dy = -reach; dy <= reach && !near; ++dy)
                                for (int dx = -reach; dx <= reach && !near; ++dx)
                                    near = opaque(x + dx, y + dy) &&
                                           contrast(seen.pixel(x + dx, y + dy), ground) >= 3;
                            edged += near;
                        }
                    }
                    // Keeps the next check from passing on an empty picture, where both of its
                    // sides would be 0.
                    EXPECT_GE(edge, height * 2) << what();
                    // At least 97 percent in whole numbers: 100 edge pixels may have 3 misses,
                    // while 32 may have none, since 31 * 100 is less than 32 * 97.
                    EXPECT_GE(edged * 100, edge * 97) << what();
                    EXPECT_GE(standing * 5, shape) << what();
                }
                int differing = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < composed[0].width(); ++x)
                        differing += contrast(composed[0].pixel(x, y), composed[1].pixel(x, y)) >= 3;
                // The count is made pixel by pixel, so both pictures must have the same width. At
                // least 8 pixels must differ at height 16, and 16 at height 32.
                EXPECT_GE(differing, height / 2)
                    << "awake and asleep alike at " << height << " on " << panel.name().toStdString();
            }
        }
    }
}

} // namespace
