// SPDX-License-Identifier: MIT
#include "Blocks/PaneLabel.h"
#include "Settings/EmptyState.h"
#include "Settings/PanelHeader.h"
#include "Settings/SettingsSection.h"
#include "Settings/ShortcutRecorder.h"
#include "Style/Theme.h"

#include "FakeHotkeys.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Checks the building blocks of the settings panes: sections, empty states, headers and labels.
// The first tests give blocks a long text at a narrow width and use linesShown() to see that it
// wraps in full. The last one draws a PaneLabel in several surroundings, reads its ink back from
// the pixels with drawnInk() and compares that with the theme's colour laid over the ground by
// composedGray().
const QString longText = QStringLiteral(
    "A long explanation that keeps going well past the width of the pane, so that it has to wrap onto "
    "several lines, and every one of those lines must stay visible without any of them cut off at all.");

// The label's laid-out height at the width its parent gives it, against the height of one line.
int linesShown(QLabel* label) {
    // Line spacing is the distance from one baseline to the next. The whole-number division below
    // drops a part line: a height of 50 at a spacing of 17 counts as 2.
    const int oneLine = QFontMetrics(label->font()).lineSpacing();
    return label->height() / oneLine;
}
} // namespace

TEST(SettingsSection, showsOnlyItsRowsWithoutTitleAndFooter) {
    SettingsSection section(std::nullopt, std::nullopt);
    section.addRow(QStringLiteral("Show time"), new QCheckBox);
    section.addRow(new QLabel(QStringLiteral("second")));
    EXPECT_EQ(section.titleLabel(), nullptr);
    EXPECT_EQ(section.footerLabel(), nullptr);
    EXPECT_EQ(section.rowCount(), 2);
    // Without title and footer nothing is added for them, not even an empty label that would take
    // up spacing.
    EXPECT_EQ(section.layout()->count(), 1); // the card alone
}

TEST(SettingsSection, showsTitleAndWrapsTheWholeFooter) {
    SettingsSection section(QStringLiteral("Menu Bar"), longText);
    section.addRow(QStringLiteral("Show time"), new QCheckBox);
    // heightForWidth() is -1 when a widget's height does not depend on its width, hence the
    // fallback of 400. The second resize, after show(), uses the hint of the laid-out section.
    section.resize(300, section.heightForWidth(300) > 0 ? section.heightForWidth(300) : 400);
    section.show();
    section.resize(300, section.sizeHint().height());
    ASSERT_NE(section.titleLabel(), nullptr);
    EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("Menu Bar"));
    ASSERT_NE(section.footerLabel(), nullptr);
    EXPECT_EQ(section.footerLabel()->text(), longText);
    EXPECT_TRUE(section.footerLabel()->isSecondary());
    EXPECT_GE(linesShown(section.footerLabel()), 3);
    // Three lines could show while a fourth is cut off. This compares the label's height with what
    // its whole text needs at that width.
    EXPECT_GE(section.footerLabel()->height(),
              section.footerLabel()->heightForWidth(section.footerLabel()->width()));
}

TEST(EmptyState, showsItsTextsVerbatimAndWrapsTheMessage) {
    EmptyState state(QStringLiteral("bolt-automatic"), QStringLiteral("No Rules Yet"), longText);
    state.resize(280, state.heightForWidth(280) > 0 ? state.heightForWidth(280) : 400);
    state.show();
    state.resize(280, state.sizeHint().height());
    EXPECT_EQ(state.titleLabel()->text(), QStringLiteral("No Rules Yet"));
    EXPECT_EQ(state.messageLabel()->text(), longText);
    // Alignment is a set of flags, so only the horizontal part is tested and the vertical one is
    // left free.
    EXPECT_TRUE(state.messageLabel()->alignment() & Qt::AlignHCenter);
    EXPECT_GE(linesShown(state.messageLabel()), 3);
    EXPECT_EQ(state.accessibleName(), QStringLiteral("No Rules Yet"));
    EXPECT_EQ(state.accessibleDescription(), longText);
}

TEST(PanelHeader, isOneHeadingWithOrWithoutSubtitle) {
    struct Case {
        std::optional<QString> subtitle;
        QString spoken;
    };
    const Case cases[] = {{std::nullopt, QStringLiteral("New Rule")},
                          {QStringLiteral("Keeps awake while it holds"),
                           QStringLiteral("New Rule, Keeps awake while it holds")}};
    for (const Case& c : cases) {
        PanelHeader header(QStringLiteral("New Rule"), c.subtitle, new QLabel(QStringLiteral("trail")));
        header.show();
        EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("New Rule"));
        // The label must be missing, not merely empty, when there is no subtitle, and present when
        // there is one.
        EXPECT_EQ(header.subtitleLabel() != nullptr, c.subtitle.has_value());
        QAccessibleInterface* block = QAccessible::queryAccessibleInterface(header.titleBlock());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->role(), QAccessible::Heading);
        // A screen reader meets a single heading whose name joins title and subtitle with a comma,
        // instead of two separate texts.
        EXPECT_EQ(block->text(QAccessible::Name), c.spoken);
        // right() is the last pixel inside the block, so a greater x means that the two do not
        // overlap.
        EXPECT_GT(header.trailing()->x(), header.titleBlock()->geometry().right());
    }
}

namespace {
// The colour of a label's glyphs where they cover a whole pixel: of its pixels the one farthest from
// its ground (the commonest colour).
struct DrawnInk {
    QColor ground, strongest;
};
// Renders the label to an image and counts its colours. The commonest is taken as the ground,
// which holds as long as the glyphs cover less than the space around them; the strongest is the
// colour farthest from it in gray.
DrawnInk drawnInk(QLabel* label) {
    const QImage image = label->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb ground = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                            return a.second < b.second;
                        })->first;
    // Only gray levels are compared, so edge pixels, which lie between ink and ground, never beat
    // a fully covered one.
    const auto distance = [&](QRgb c) { return std::abs(qGray(c) - qGray(ground)); };
    // Starting from the ground means that a label which draws nothing returns the same colour
    // twice.
    QRgb strongest = ground;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
        if (distance(*it) > distance(strongest)) strongest = *it;
    return {QColor(ground), QColor(strongest)};
}

// ink laid over ground.
int composedGray(const QColor& ink, const QColor& ground) {
    // qGray() ignores alpha, so it is weighed in here. Black ink at 0.45 over a ground of gray 200
    // gives 0 * 0.45 + 200 * 0.55 = 110.
    return qRound(qGray(ink.rgb()) * ink.alphaF() + qGray(ground.rgb()) * (1 - ink.alphaF()));
}
} // namespace

TEST(PaneLabel, drawsInItsOwnInkWhereverItSits) {
    // The desktop's own palette, whose button text is plain black: a label must not take it up.
    const Appearance light = Appearance::light;
    const QColor primary = Theme::labelColor(light), secondary = Theme::secondary(light);
    test::FakeHotkeys hotkeys;
    std::optional<Shortcut> none;
    struct Case {
        const char* name;
        QColor ink;
        // Builds the label somewhere inside the window and returns it. The window owns whatever is
        // made, through the parent passed on.
        std::function<QLabel*(QWidget& window)> place;
    };
    const Case cases[] = {
        {"on a pane", primary,
         [](QWidget& w) {
             return new PaneLabel(QStringLiteral("Launch at login"), TextStyle::body, false, &w);
         }},
        {"secondary", secondary,
         [](QWidget& w) { return new PaneLabel(QStringLiteral("Below"), TextStyle::body, true, &w); }},
        {"inside a button", primary,
         [](QWidget& w) {
             auto* button = new QPushButton(&w);
             auto* label = new PaneLabel(QStringLiteral("Record Shortcut"), TextStyle::body, false, button);
             // A label placed by hand does not give the button a size, so the button is told to
             // leave room around the text.
             button->setMinimumSize(label->sizeHint() + QSize(20, 8));
             return label;
         }},
        {"in a disabled row", Theme::withOpacity(primary, 0.45),
         [](QWidget& w) {
             auto* row = new QWidget(&w);
             auto* label = new PaneLabel(QStringLiteral("Below 20 %"), TextStyle::body, false, row);
             // Disables the row and not the label: the label has to take the state from its parent
             // and fade its ink.
             row->setEnabled(false);
             return label;
         }},
        {"the shortcut recorder, recording", secondary,
         [&](QWidget& w) {
             const auto read = [&] { return none; };
             const auto write = [](std::optional<Shortcut>) {};
             auto* recorder = new ShortcutRecorder(hotkeys, read, write, &w);
             // The prompt shown while recording is drawn in the secondary ink, so recording must
             // start before the picture is taken.
             recorder->toggleRecording();
             return recorder->recordButton()->findChild<PaneLabel*>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and destroyed with its widgets at the end of it, while the
        // hotkeys and the shortcut that the recorder uses live on outside the loop.
        QWidget window;
        QLabel* label = c.place(window);
        ASSERT_NE(label, nullptr);
        window.show();
        const DrawnInk drawn = drawnInk(label);
        // The expected gray is worked out from the ground actually found, so the test need not
        // know a button's colour. The margin of 14 levels allows for thin strokes that never quite
        // cover a pixel.
        EXPECT_NEAR(qGray(drawn.strongest.rgb()), composedGray(c.ink, drawn.ground), 14)
            << drawn.strongest.name().toStdString() << " on " << drawn.ground.name().toStdString();
    }
}
