// SPDX-License-Identifier: MIT
#include "Style/Observation.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Drives an Observation with two helpers: Counter, whose set goes through Observable's assign, and
// PaintCounter, which counts its repaints. One test shows that once fires for the first real
// change among several sources and then goes inactive, the other that track repaints a view for as
// long as it exists. Repaints arrive through the event loop, so processEvents runs before a count
// is read.
class Counter : public Observable {
  public:
    void set(int v) { assign(value, v); }
    int value = 0;
};

class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(ObservationTest, OneShotTrackingReportsTheFirstChangeOfAnythingReadOnce) {
    Counter a, b;
    Observation observation;
    int calls = 0;
    observation.once({&a, &b}, [&] { ++calls; });
    a.set(0); // an equal value is no change
    EXPECT_EQ(calls, 0);
    b.set(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(observation.isActive());
    a.set(1);
    b.set(6);
    EXPECT_EQ(calls, 1);
}

TEST(ObservationTest, TrackedViewsRedrawOnChangesOnlyWhileTheyLive) {
    Counter state;
    Observation observation;
    auto* view = new PaintCounter;
    view->resize(10, 10);
    view->show();
    QCoreApplication::processEvents();
    // Showing the view paints it too, so later counts are compared with this one and not with
    // zero.
    const int before = view->paints;
    observation.track(view, {&state});
    state.set(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->paints, before);
    state.set(3);
    QCoreApplication::processEvents();
    EXPECT_GT(view->paints, before);
    delete view;
    state.set(4); // the view is gone; nothing to redraw and nothing to crash
    // Deleting the view does not by itself end the tracking.
    EXPECT_TRUE(observation.isActive());
}

} // namespace
