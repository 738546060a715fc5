// SPDX-License-Identifier: MIT
#include "Style/OptionTrack.h"

#include "TestSupport.h"

#include "PillSlide.h"
#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Exercises OptionTrack: how options are cut into rows, where cells and pill lie, what clicks and
// accessibility report, and how the pill slides. Fixture builds a track of int options and records
// the clicked ones, while click sends a press and a release straight to one cell's button, in that
// button's own coordinates. A click reports an option without selecting it, so tests move the
// selection by calling setUp again on the same track, as a refreshing caller would.
void click(QWidget* w, QPoint pos) {
    const QPointF global = w->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &release);
}

struct Fixture {
    OptionTrack track;
    QList<int> clicked;

    // May be called repeatedly; clicks recorded earlier are kept. The click callback holds this,
    // so the fixture has to stay in place for as long as its track can be clicked.
    void setUp(const QList<int>& options, std::optional<int> selection, int columns) {
        track.setUp<int>(
            options, selection, columns, [](const int& o) { return QStringLiteral("Option %1").arg(o); },
            [this](const int& o) { clicked.append(o); }, [](const int& o) { return QString::number(o); }, 3,
            12);
        // The height follows from the number of rows, so the resize comes after the track's setUp.
        track.resize(320, track.sizeHint().height());
    }
};

TEST(OptionTrackTest, RowsAreCutFromTheColumns) {
    // The last row takes what is left: 6 in 4 columns gives 4 and 2, while 8 divides evenly and
    // adds no empty row.
    EXPECT_EQ(OptionTrack::rowLengths(6, 4), (QList<int>{4, 2}));
    EXPECT_EQ(OptionTrack::rowLengths(2, 2), (QList<int>{2}));
    EXPECT_EQ(OptionTrack::rowLengths(8, 4), (QList<int>{4, 4}));
    EXPECT_EQ(OptionTrack::rowLengths(0, 4), (QList<int>{}));
    // Columns below 1 must not stop the program: one option per row.
    EXPECT_EQ(OptionTrack::rowLengths(3, 0), (QList<int>{1, 1, 1}));
    EXPECT_EQ(OptionTrack::rowLengths(2, -5), (QList<int>{1, 1}));
}

TEST(OptionTrackTest, SixOptionsInFourColumnsGiveTwoRowsWithWiderCellsBelow) {
    Fixture f;
    f.setUp({1, 2, 3, 4, 5, 6}, 5, 4);
    EXPECT_TRUE(f.track.isMultiRow());
    EXPECT_DOUBLE_EQ(f.track.cellRect(0).top(), f.track.cellRect(3).top());
    EXPECT_GT(f.track.cellRect(4).top(), f.track.cellRect(0).bottom());
    // Two cells share the row that four share above, so each is about twice as wide; 1.8 leaves
    // some tolerance.
    EXPECT_GT(f.track.cellRect(4).width(), f.track.cellRect(0).width() * 1.8);
    EXPECT_DOUBLE_EQ(f.track.cellRect(4).width(), f.track.cellRect(5).width());
    EXPECT_DOUBLE_EQ(f.track.cellRect(0).height(), 26);
    EXPECT_DOUBLE_EQ(f.track.trackShape().cornerRadius, 12);
    ASSERT_TRUE(f.track.pillRect());
    // Option 5 is the fifth in the list, hence cell 4.
    EXPECT_EQ(*f.track.pillRect(), f.track.cellRect(4));
    // The track's radius of 12 less the padding of 3, so the pill's corners run parallel to the
    // track's.
    EXPECT_DOUBLE_EQ(f.track.pillShape(*f.track.pillRect()).cornerRadius, 9);
    // Padding, row, gap, row, padding: 60 in all.
    EXPECT_EQ(f.track.height(), 3 + 26 + 2 + 26 + 3);
}

TEST(OptionTrackTest, OneRowIsACapsuleWithACapsulePill) {
    Fixture f;
    f.setUp({1, 2}, 2, 2);
    EXPECT_FALSE(f.track.isMultiRow());
    EXPECT_TRUE(f.track.trackShape().isCapsule());
    ASSERT_TRUE(f.track.pillRect());
    EXPECT_TRUE(f.track.pillShape(*f.track.pillRect()).isCapsule());
}

TEST(OptionTrackTest, AClickAnywhereInACellSelectsItsOptionAlsoWhenSelected) {
    Fixture f;
    f.setUp({10, 20, 30, 40, 50, 60}, 20, 4);
    f.track.show();
    QList<int> expected;
    for (int i = 0; i < 6; ++i) {
        // Used for its size alone: the click points are relative to the button, so they start near
        // (0, 0) in every cell. The aligned rectangle turns a fractional cell size into whole
        // pixels.
        const QRect cell = f.track.cellRect(i).toAlignedRect();
        QAbstractButton* button = f.track.cellButton(i);
        ASSERT_TRUE(button);
        for (QPoint corner :
             {QPoint(1, 1), QPoint(cell.width() - 2, cell.height() - 2), QPoint(cell.width() / 2, 2)}) {
            click(button, corner);
            // Three clicks in each of six cells make 18 entries, among them three for option 20,
            // which is already selected.
            expected.append((i + 1) * 10);
        }
    }
    EXPECT_EQ(f.clicked, expected);
    // The track never changes its own selection.
    EXPECT_EQ(f.track.selectedIndex(), 1);
    EXPECT_TRUE(f.track.cellButton(1)->isChecked());
    EXPECT_FALSE(f.track.cellButton(2)->isChecked());
}

TEST(OptionTrackTest, NoSelectionShowsNoPillAndNoSelectedCell) {
    Fixture f;
    f.setUp({1, 2, 3}, std::nullopt, 4);
    EXPECT_FALSE(f.track.pillRect());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(f.track.cellButton(i)->isChecked());
    f.setUp({1, 2, 3}, 9, 4); // a selection that matches no option
    EXPECT_FALSE(f.track.pillRect());
}

TEST(OptionTrackTest, CellsSpeakTheirNamesAndTheSelectedState) {
    Fixture f;
    f.setUp({1, 2}, 2, 2);
    f.track.show();
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(f.track.cellButton(0));
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(f.track.cellButton(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(QAccessible::Name), "Option 1");
    EXPECT_EQ(second->text(QAccessible::Name), "Option 2");
    EXPECT_FALSE(first->state().checked);
    EXPECT_TRUE(second->state().checked);
}

TEST(OptionTrackTest, ThePillTravelsToTheNewCell) {
    Fixture f;
    f.setUp({1, 2, 3, 4}, 1, 4);
    f.track.show();
    const QRectF from = f.track.cellRect(0);
    // The new selection starts the slide. From here pillRect gives the pill's present place on its
    // way, not its target.
    f.setUp({1, 2, 3, 4}, 4, 4);
    ASSERT_TRUE(f.track.pillRect());
    EXPECT_EQ(*f.track.pillRect(), from); // just started
    // It slides: the first place it is seen away from the start lies short of the end. (No time bound, so
    // a slow machine, such as the sanitizer build, sees the same.)
    ASSERT_TRUE(test::waitUntil([&] { return f.track.pillRect()->left() > from.left(); }, 2000));
    EXPECT_LT(f.track.pillRect()->left(), f.track.cellRect(3).left());
    EXPECT_TRUE(test::waitUntil([&] { return *f.track.pillRect() == f.track.cellRect(3); }, 2000));
}

TEST(OptionTrackTest, ARebuildWithTheSameSelectionLeavesThePillSliding) {
    Fixture f;
    f.setUp({1, 2, 3, 4}, 1, 4);
    f.track.show();
    f.setUp({1, 2, 3, 4}, 4, 4);
    // The target is the same as in the call before, so this one must neither finish the slide at
    // once nor drop it.
    f.setUp({1, 2, 3, 4}, 4, 4); // the caller refreshes again for another reason
    EXPECT_TRUE(test::slidesBetween(f.track, f.track.cellRect(0), f.track.cellRect(3)));
}

TEST(OptionTrackTest, ColumnsBelowOneDoNotStopTheTrack) {
    Fixture f;
    f.setUp({1, 2, 3}, 2, 0);
    f.track.show();
    // With 0 columns each option gets a row of its own, so cell 1 starts below cell 0 by the row
    // gap of 2.
    EXPECT_EQ(f.track.cellRect(1).top(), f.track.cellRect(0).bottom() + 2);
    f.setUp({1, 2, 3}, 3, -1);
    // Moving from option 2 to option 3 slides the pill down one row, so its arrival is waited for.
    // Option 3 is in the list, so there is a pill to read.
    EXPECT_TRUE(test::waitUntil([&] { return *f.track.pillRect() == f.track.cellRect(2); }, 2000));
}

} // namespace
