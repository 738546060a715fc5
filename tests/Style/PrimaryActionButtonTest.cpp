// SPDX-License-Identifier: MIT
#include "Style/PrimaryActionButton.h"

#include "TestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using Prominence = PrimaryActionButtonStyle::Prominence;

// Builds the event by hand and delivers it with sendEvent, so the button's handlers have finished
// when the call returns and no real pointer is needed. Positions are in the widget's own
// coordinates. A click takes a press followed by a release.
void press(QWidget* w, QPoint pos) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  Qt::LeftButton, {});
    QApplication::sendEvent(w, &e);
}
void release(QWidget* w, QPoint pos) {
    // The buttons argument describes the state after the event, so it is NoButton here while press
    // passes LeftButton.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  Qt::NoButton, {});
    QApplication::sendEvent(w, &e);
}

TEST(PrimaryActionButtonTest, CompactHugsItsLabelAndFullWidthFillsTheRow) {
    PrimaryActionButton compact(QStringLiteral("Save"), {Prominence::accent, true});
    // A 40 by 12 label must come out as 72 by 30, which is 32 more across and 18 more in height.
    const QSizeF label = PrimaryActionButtonStyle{Prominence::accent, true}.minimumSize({40, 12});
    EXPECT_DOUBLE_EQ(label.width(), 72);
    EXPECT_DOUBLE_EQ(label.height(), 30);
    EXPECT_GE(compact.sizeHint().height(), 30);
    compact.resize(compact.sizeHint());
    EXPECT_GE(compact.capsuleRect().height(), 30);

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* wide = new PrimaryActionButton(QStringLiteral("Start"), {Prominence::accent, false});
    layout->addWidget(wide);
    // The row is given a fixed 300 so that the button's width can only come from filling the
    // layout; the event loop has to turn once before that geometry is read.
    row.resize(300, 60);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(wide->width(), 300);
    EXPECT_GE(wide->capsuleRect().height(), 36);
    // The capsule takes the row's width but for the shadow's margin.
    EXPECT_DOUBLE_EQ(wide->capsuleRect().width(), 300 - 8);
}

TEST(PrimaryActionButtonTest, TheWholeCapsuleIsTheHitArea) {
    PrimaryActionButton button(QStringLiteral("Stop"), {Prominence::neutral, false});
    // 36 for the capsule and 7 for the shadow's margin, which is where y = 40 lands further down.
    button.resize(200, 36 + 7);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The middle, a point 12 in from either end, and one close to the top edge; each press and
    // release pair must count once.
    for (QPoint p : {QPoint(100, 20), QPoint(12, 20), QPoint(188, 20), QPoint(100, 3)}) {
        press(&button, p);
        release(&button, p);
    }
    EXPECT_EQ(clicks, 4);
    // The corner of the bounding box is outside the capsule.
    press(&button, QPoint(5, 3));
    release(&button, QPoint(5, 3));
    // Nor is the shadow's margin.
    press(&button, QPoint(100, 40));
    release(&button, QPoint(100, 40));
    EXPECT_EQ(clicks, 4);
}

TEST(PrimaryActionButtonTest, PressingScalesDownAndReleasingRestores) {
    PrimaryActionButton button(QStringLiteral("Start"));
    button.resize(200, 36);
    button.show();
    // The press is held until the amount is exactly 1.0, so the release starts from a fully
    // pressed button and not from halfway through the animation.
    press(&button, QPoint(100, 18));
    ASSERT_TRUE(test::waitUntil([&] { return button.pressedAmount() == 1.0; }, 1000));
    release(&button, QPoint(100, 18));
    ASSERT_TRUE(test::waitUntil([&] { return button.pressedAmount() == 0.0; }, 1000));
}

TEST(PrimaryActionButtonTest, DisabledAccentAndNeutralLookTheSame) {
    auto render = [](Prominence prominence) {
        PrimaryActionButton button(QStringLiteral("Start"), {prominence, true});
        button.setEnabled(false);
        button.resize(button.sizeHint());
        return button.grab().toImage();
    };
    EXPECT_EQ(render(Prominence::accent), render(Prominence::neutral));
    // The counter-check: without it, a style that ignored both prominence and the enabled state
    // would also pass.
    PrimaryActionButton enabled(QStringLiteral("Start"), {Prominence::accent, true});
    enabled.resize(enabled.sizeHint());
    EXPECT_NE(enabled.grab().toImage(), render(Prominence::accent));
}

} // namespace
