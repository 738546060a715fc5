// SPDX-License-Identifier: MIT
#include "Style/Symbol.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Checks that symbols come out visible, at the right size and in the requested colour, both with
// the icon themes in place and with names that match no theme. Visibility is measured by counting
// the pixels more than half opaque in the rendered pixmap. The tests share Qt's process-wide theme
// settings: the fixture prepares them before each test and puts the theme name back afterwards. It
// does not restore the fallback theme, so a test that changes that must set it back itself.
int opaquePixels(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() > 128;
    return count;
}

class SymbolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Symbol::prepareIconTheme();
        // Read after the preparation, so that what gets restored is the prepared theme and not
        // whatever was set before it.
        previous = QIcon::themeName();
    }
    void TearDown() override { QIcon::setThemeName(previous); }
    QString previous;
};

TEST_F(SymbolTest, EveryNameIsMetByTheThemeOrByAGlyphOfOurOwn) {
    // hicolor holds none of these; they come from Adwaita behind it, or from our own glyphs.
    EXPECT_EQ(QIcon::themeName(), "hicolor");
    EXPECT_EQ(QIcon::fallbackThemeName(), "Adwaita");
    EXPECT_GE(Symbol::knownNames().size(), 28);
    for (const QString& name : Symbol::knownNames()) {
        bool inTheme = false;
        // One name known to the theme is enough. A symbol with none must have a drawn glyph
        // instead.
        for (const QString& themeName : Symbol::themeNames(name))
            inTheme |= QIcon::hasThemeIcon(themeName);
        EXPECT_TRUE(inTheme || Symbol::hasDrawnGlyph(name)) << name.toStdString();
        // 16 points at ratio 2 make 32 by 32 pixels, of which more than 20 must be visible, so a
        // blank pixmap fails.
        const QPixmap pixmap = Symbol::pixmap(name, 16, Qt::black, 2);
        EXPECT_EQ(pixmap.size(), QSize(32, 32)) << name.toStdString();
        EXPECT_GT(opaquePixels(pixmap), 20) << name.toStdString();
    }
}

TEST_F(SymbolTest, SymbolsTakeTheColourTheyAreGiven) {
    const QColor orange(0xF2, 0xA0, 0x0C);
    const QImage image = Symbol::pixmap(QStringLiteral("emblem-system-symbolic"), 24, orange).toImage();
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            if (image.pixelColor(x, y).alpha() == 255) {
                // Only a fully opaque pixel is compared, as antialiased ones may carry a rounded
                // colour. The first one found settles it, and the check after the loops fails if
                // there is none.
                EXPECT_EQ(image.pixelColor(x, y).rgb(), orange.rgb());
                found = true;
            }
    EXPECT_TRUE(found);
}

TEST_F(SymbolTest, WithoutAThemeOurOwnGlyphsStandIn) {
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    // Both names must go: with the fallback left in place, icons could still be found there.
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
    for (const char* name : {"infinity", "circle-outline", "list-add-symbolic", "go-next-symbolic",
                             "emblem-ok-symbolic", "system-shutdown-symbolic"}) {
        EXPECT_TRUE(Symbol::hasDrawnGlyph(QString::fromLatin1(name)));
        EXPECT_GT(opaquePixels(Symbol::pixmap(QString::fromLatin1(name), 24, Qt::black)), 20) << name;
    }
    // A name we know nothing of still draws something rather than nothing.
    EXPECT_GT(opaquePixels(Symbol::pixmap(QStringLiteral("no.such.symbol"), 24, Qt::black)), 20);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

TEST_F(SymbolTest, TheClearAndRemoveMarksAreTheirSymbolsWhateverTheTheme) {
    // The themes' nearest names are other symbols (a backspace key, a bare dash): ours are drawn.
    for (const char* name : {"circle-cross-filled", "circle-minus-filled"}) {
        // Rendered once with the real themes and once with none. Equal images show that the theme
        // has no say in these two symbols.
        const QImage themed = Symbol::pixmap(QString::fromLatin1(name), 16, Qt::black, 2).toImage();
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
        const QImage drawn = Symbol::pixmap(QString::fromLatin1(name), 16, Qt::black, 2).toImage();
        // Restored inside the loop, so that the next name's first picture is again made with the
        // real themes.
        QIcon::setThemeName(previous);
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        EXPECT_EQ(themed, drawn) << name;
        // A filled circle with its mark cut out of the middle.
        EXPECT_GT(drawn.pixelColor(16, 4).alpha(), 200) << name;
        // The image is 32 pixels wide, so (16, 16) is the middle, where the mark is cut out, and
        // (16, 4) above lies in the disc near its top.
        EXPECT_LT(drawn.pixelColor(16, 16).alpha(), 60) << name;
    }
}

} // namespace
