// SPDX-License-Identifier: MIT
// Renders every component of the shared style into PNG files under the build folder (gallery/), in the
// light and dark appearances and with the accessibility settings, and checks sizes and a few pixels.
#include "Style/Environment.h"
#include "Style/OptionTrack.h"
#include "Style/OwlGlyph.h"
#include "Style/PrimaryActionButton.h"
#include "Style/Surface.h"
#include "Style/Symbol.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"
#include "Style/ToastView.h"
#include "Style/WakeOwl.h"
#include "Style/WakeOwlShape.h"

#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Device pixels per logical point, shared by the image, the menu glyphs, the symbols and the
// probes in at(). The 640 by 520 sheet therefore becomes a 1280 by 1040 image.
constexpr double dpr = 2;
const QSize sheetSize(640, 520);
// Index i here labels the surface painted as SurfaceStyle number i, so the names must stay in the
// enum's order and match the count of five in paintEvent.
const char* const styleNames[] = {"panel", "header", "card", "chip", "hud"};
// Both the painting and the pixel probes take their place from here, so they move together. The
// step of 122 leaves 12 points between boxes 110 wide; the last runs from 504 to 614, inside the
// sheet.
QRectF surfaceRect(int i) {
    return {16.0 + i * 122, 44, 110, 64};
}

// Child widgets that ask Environment::of get the appearance from the palette, not from the stored
// settings, so this palette has to agree with env.appearance.
QPalette paletteFor(Appearance a) {
    QPalette p;
    const bool dark = a == Appearance::dark;
    p.setColor(QPalette::Window, Theme::windowBackground(a));
    p.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    p.setColor(QPalette::Base, Theme::controlBackground(a));
    p.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
    return p;
}

// One dialog of every component, laid out at fixed places so pixels can be probed.
class Dialog : public QWidget {
  public:
    // Inside this body env is the parameter, which hides the member of the same name. Each
    // component gets the dialog as its parent, so Qt deletes them with it.
    explicit Dialog(const Environment& env) : env(env) {
        setPalette(paletteFor(env.appearance));
        // paintEvent fills the whole rectangle itself.
        setAutoFillBackground(false);
        resize(sheetSize);
        // Makes the dialog the nearest carrier of the settings for its children, ahead of anything
        // set on the application.
        Environment::set(this, env);

        using P = PrimaryActionButtonStyle::Prominence;
        // The test probes this button's fill at fixed coordinates, so moving it means moving that
        // probe too.
        place(new PrimaryActionButton(QStringLiteral("Start"), {P::accent, true}, this), 16, 140);
        place(new PrimaryActionButton(QStringLiteral("Cancel"), {P::neutral, true}, this), 104, 140);
        auto* disabled = new PrimaryActionButton(QStringLiteral("Save"), {P::accent, true}, this);
        disabled->setEnabled(false);
        place(disabled, 204, 140);
        (new PrimaryActionButton(QStringLiteral("Keep Awake"), {P::accent, false}, this))
            ->setGeometry(12, 184, 304, 43);
        (new PrimaryActionButton(QStringLiteral("Stop"), {P::neutral, false}, this))
            ->setGeometry(324, 184, 304, 43);

        auto* chips = new OptionTrack(this);
        const QList<QString> durations{"15m", "30m", "1h", "2h", "4h", QStringLiteral("Until\u2026")};
        chips->setUp<QString>(
            durations, QStringLiteral("1h"), 4, [](const QString& s) { return s; }, nullptr,
            [](const QString& s) { return s; }, 3, 12);
        // The height is asked for after setUp, once the track has its options. Both tracks are 296
        // wide and together keep 16 points free at each side of the sheet.
        chips->setGeometry(16, 260, 296, chips->sizeHint().height());
        auto* modes = new OptionTrack(this);
        modes->setUp<QString>(
            {QStringLiteral("Display on"), QStringLiteral("System only")}, QStringLiteral("Display on"), 2,
            [](const QString& s) { return s; }, nullptr, [](const QString& s) { return s; }, 3, 12);
        modes->setGeometry(328, 260, 296, modes->sizeHint().height());

        auto* awake = new WakeOwl(true, this);
        awake->setColor(Theme::accent(env.appearance));
        // The test repeats this rectangle to find the eyes; the two must stay equal.
        awake->setGeometry(16, 350, 64, 64);
        auto* asleep = new WakeOwl(false, this);
        asleep->setGeometry(92, 350, 64, 64);
        auto* small = new WakeOwl(true, this);
        small->setColor(Theme::primary(env.appearance));
        small->setGeometry(168, 370, 24, 24);

        toast = new ToastView(QStringLiteral("Keeping your computer awake"), true, this);
        toast->setGeometry(QRect(QPoint(6, 440), toast->sizeHint()));
        auto* sleepy = new ToastView(QStringLiteral("Your computer can sleep"), false, this);
        // QRect::right() is the last column inside the rectangle, so adding 4 leaves three free
        // columns: a toast 200 wide at x 6 ends at 205 and its neighbour starts at 209.
        sleepy->setGeometry(QRect(QPoint(toast->geometry().right() + 4, 440), sleepy->sizeHint()));
    }

    // Owned by the dialog as its child. Kept so the test can wait for its scale to reach 1 before
    // taking the picture.
    ToastView* toast = nullptr;

  protected:
    // Paints what is not a widget; the child components are then drawn on top of it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Theme::windowBackground(env.appearance));
        // A colourful backdrop under the surfaces, so their translucency shows.
        QLinearGradient backdrop(0, 36, width(), 116);
        backdrop.setColorAt(0, QColor(0x3A, 0x42, 0xA4));
        backdrop.setColorAt(0.5, QColor(0xE0, 0x6C, 0x3C));
        backdrop.setColorAt(1, QColor(0x2F, 0x9E, 0x8F));
        p.fillRect(QRectF(0, 36, width(), 80), backdrop);
        // Background, label, overlay: the order puts whatever the overlay draws above the text.
        // The label sits at the top left, which keeps the lower middle of each box free for the
        // colour probes.
        for (int i = 0; i < 5; ++i) {
            const SurfaceShape shape{surfaceRect(i), 12};
            Surface::background(p, static_cast<SurfaceStyle>(i), shape, env);
            p.setPen(Theme::primary(env.appearance));
            p.setFont(textFont(TextStyle::callout, {QFont::DemiBold}));
            p.drawText(surfaceRect(i).adjusted(12, 10, -8, -8), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromLatin1(styleNames[i]));
            Surface::overlay(p, static_cast<SurfaceStyle>(i), shape, env);
        }
        caption(p, 16, 20, QStringLiteral("Surfaces"));
        caption(p, 16, 128, QStringLiteral("Actions"));
        caption(p, 16, 248, QStringLiteral("Option tracks"));
        caption(p, 16, 338, QStringLiteral("Owl and symbols"));
        caption(p, 16, 436, QStringLiteral("Toast"));
        panelStrip(p, QRectF(220, 350, 200, 26));
        symbols(p, QPointF(220, 386));
    }

  private:
    void place(QWidget* w, int x, int y) { w->setGeometry(QRect(QPoint(x, y), w->sizeHint())); }
    // The point is the left end of the text's baseline, not its top, so the letters stand above y.
    void caption(QPainter& p, double x, double y, const QString& text) {
        p.setPen(Theme::secondary(env.appearance));
        p.setFont(textFont(TextStyle::caption, {QFont::DemiBold}));
        p.drawText(QPointF(x, y), text.toUpper());
    }
    // Draws a mock panel with three glyphs, asleep, awake and awake in the accent colour, then a
    // time label. The glyphs start at 230, 256 and 282, which puts the label at 308.
    void panelStrip(QPainter& p, const QRectF& bar) {
        p.fillRect(bar,
                   env.appearance == Appearance::dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xF6, 0xF6, 0xF6));
        const QColor ink = env.appearance == Appearance::dark ? Qt::white : Qt::black;
        double x = bar.left() + 10;
        for (auto [awake, tint] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
            WakeOwl::GlyphImage image = WakeOwl::glyphImage(
                awake, tint ? std::optional<QColor>(Theme::accent(env.appearance)) : std::nullopt, 15, dpr);
            QImage drawn = image.image;
            if (image.isTemplate) { // a template takes the bar's own ink
                QPainter tp(&drawn);
                // SourceIn keeps the glyph's alpha and replaces its colour, so the fill inks the
                // shape alone and leaves its surroundings transparent.
                tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tp.fillRect(drawn.rect(), ink);
            }
            // The offset of 5.5 centres a glyph of 15 in the bar of 26.
            p.drawImage(QPointF(x, bar.top() + 5.5), drawn);
            x += 26;
        }
        p.setPen(ink);
        p.setFont(textFont(TextStyle::body, {QFont::Medium, false, true}));
        p.drawText(QRectF(x, bar.top(), 60, bar.height()), Qt::AlignVCenter, QStringLiteral("1:30"));
    }
    void symbols(QPainter& p, QPointF origin) {
        const QStringList names = Symbol::knownNames();
        for (int i = 0; i < names.size(); ++i) {
            // Rows of 17 at a pitch of 24 end at x 628, inside the sheet. Name 18, counted from
            // zero, lands in column 1 of row 1, at (244, 410).
            const QPointF at = origin + QPointF((i % 17) * 24, (i / 17) * 24);
            p.drawPixmap(at, Symbol::pixmap(names[i], 18, Theme::secondary(env.appearance), dpr));
        }
    }

    Environment env;
};

// Draws the dialog with its children into an image, independent of the screen's own scale.
QImage render(Dialog& dialog) {
    QImage image(dialog.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    // Has to precede the drawing: it makes the painter scale logical points up, where otherwise
    // the dialog would cover just the top left quarter.
    image.setDevicePixelRatio(dpr);
    // A new QImage holds uninitialised memory, so it is cleared first.
    image.fill(Qt::transparent);
    dialog.render(&image);
    return image;
}

// The left pupil's centre and a point in its ring, for an owl view's rectangle.
std::pair<QPointF, QPointF> owlEyeCentersFor(const QRectF& view) {
    const QRectF owl = WakeOwlShape::owlRect(view);
    const QPointF eye = owlEyeCenters(owl)[0];
    // Points in the view per unit of the owl's outline. The ring probe lies 12 outline units below
    // the pupil's centre, which at a scale of 0.5 would be 6 points.
    const double s = owl.width() / owlOutlineBounds().width();
    return {eye, eye + QPointF(0, 12 * s)};
}

// Takes logical coordinates and rounds to the nearest device pixel: (28, 157) reads pixel (56,
// 314).
QColor at(const QImage& image, QPointF logical) {
    return image.pixelColor((logical * dpr).toPoint());
}

// The name labels failures and becomes part of the PNG's file name, so it must be unique among the
// variants.
struct Variant {
    const char* name;
    Environment env;
};

Environment env(Appearance a, bool rt = false, bool ic = false) {
    Environment e;
    e.appearance = a;
    e.reduceTransparency = rt;
    e.increaseContrast = ic;
    return e;
}

// Each variant gets a fresh dialog, is rendered once and saved before its colours are probed, so a
// failed probe still leaves the picture to look at. A failed ASSERT ends the test and skips the
// remaining variants.
TEST(GalleryTest, RendersEveryComponentInEachAppearanceAndSetting) {
    Symbol::prepareIconTheme();
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    ASSERT_TRUE(QDir().mkpath(dir));
    const Variant variants[] = {
        {"light", env(Appearance::light)},
        {"dark", env(Appearance::dark)},
        {"light-reduce-transparency", env(Appearance::light, true)},
        {"dark-reduce-transparency", env(Appearance::dark, true)},
        {"light-increase-contrast", env(Appearance::light, false, true)},
        {"dark-increase-contrast", env(Appearance::dark, false, true)},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Dialog dialog(v.env);
        dialog.show();
        // Waits up to two seconds for the toast to reach full size; rendered sooner, it could
        // appear in the picture part way through its scaling.
        ASSERT_TRUE(test::waitUntil([&] { return dialog.toast->scale() == 1.0; }, 2000));
        const QImage image = render(dialog);
        ASSERT_EQ(image.size(), sheetSize * dpr);
        ASSERT_TRUE(image.save(dir + QStringLiteral("/style-%1.png").arg(QString::fromLatin1(v.name))));

        const Appearance a = v.env.appearance;
        // Reduce Transparency: every surface is opaque in its system colour, the backdrop hidden.
        const QColor panelCentre = at(image, surfaceRect(0).center() + QPointF(0, 14));
        // Surface 2 spans 260 to 370, so this reads (315, 90), beneath the label, where the
        // gradient lies behind the card.
        const QColor cardCentre = at(image, surfaceRect(2).center() + QPointF(0, 14));
        if (v.env.reduceTransparency) {
            // rgb() drops the alpha, so these comparisons are about colour alone.
            EXPECT_EQ(panelCentre.rgb(), Theme::windowBackground(a).rgb());
            EXPECT_EQ(cardCentre.rgb(), Theme::controlBackground(a).rgb());
        } else {
            // A translucent card is tinted by the backdrop, so its colour must differ from the
            // plain control background.
            EXPECT_NE(cardCentre.rgb(), Theme::controlBackground(a).rgb());
        }
        // Increase Contrast: a strong line on the surface's inner edge, nothing outside it.
        const QPointF leftEdge(surfaceRect(2).left() + 0.25, surfaceRect(2).center().y());
        // The quarter point keeps the probe within the first point of the card: x 260.25 doubles
        // to 520.5 and rounds to pixel 521, while the comparison point 3 further in reads pixel
        // 527.
        const QColor edge = at(image, leftEdge);
        const QColor inside = at(image, leftEdge + QPointF(3, 0));
        if (v.env.increaseContrast) {
            // The absolute difference lets one check serve a line darker than the surface as well
            // as a lighter one.
            EXPECT_GT(std::abs(qGray(edge.rgb()) - qGray(inside.rgb())), 40);
        }

        // The accent button's fill, left of its label.
        const QColor accent = at(image, QPointF(16 + 4 + 8, 140 + 2 + 15));
        // Differences up to 11 pass, leaving room for shading on the button's fill; blue is not
        // compared.
        EXPECT_LT(std::abs(accent.red() - Theme::accent(a).red()), 12);
        EXPECT_LT(std::abs(accent.green() - Theme::accent(a).green()), 12);
        // The awake owl's pupil is the accent; its ring shows the dialog beneath.
        const QRectF owl = QRectF(16, 350, 64, 64);
        // Derived from the owl's own geometry, so the probes follow a change to its shape.
        const auto eyes = owlEyeCentersFor(owl);
        EXPECT_EQ(at(image, eyes.first).rgb(), Theme::accent(a).rgb());
        EXPECT_EQ(at(image, eyes.second).rgb(), Theme::windowBackground(a).rgb());
    }
}

} // namespace
