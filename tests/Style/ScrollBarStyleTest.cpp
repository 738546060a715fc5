// SPDX-License-Identifier: MIT
#include "Style/ScrollBarStyle.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A pane four times as tall as its view: a thumb a quarter of the track.
struct Pane {
    Pane() {
        // The scroll area takes ownership of the content in setWidget(), so the pane never deletes
        // it.
        content->setFixedSize(200, 1200);
        area.setWidget(content);
        ScrollBarStyle::useFor(area);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.resize(210, 300);
        area.show();
        // The bar's range, page step and geometry are settled only once the area is shown and its
        // events have run. The tests read all of them straight after construction.
        QApplication::processEvents();
    }
    QScrollBar& bar() { return *area.verticalScrollBar(); }
    // Asks the bar's style where the thumb is, in the bar's own coordinates. The option is filled
    // afresh from the bar at each call, so the answer follows the current value.
    QRect thumb() {
        QStyleOptionSlider option;
        option.initFrom(&bar());
        option.orientation = bar().orientation();
        option.minimum = bar().minimum();
        option.maximum = bar().maximum();
        option.sliderPosition = bar().sliderPosition();
        option.sliderValue = bar().value();
        option.pageStep = bar().pageStep();
        return bar().style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                             &bar());
    }
    // Qt wants the button that caused the event and then the buttons still held: a move has no
    // causing button, and a release leaves none held. sendEvent() delivers at once, so the bar has
    // reacted on return.
    void mouse(QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, bar().mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar(), &event);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    QScrollArea area;
    QWidget* content = new QWidget;
};

} // namespace

TEST(ScrollBarStyle, IsThinWithoutArrowsAndItsThumbIsThePage) {
    Pane p;
    EXPECT_EQ(p.bar().width(), ScrollBarStyle::extent);
    const int track = p.bar().height() - 2 * ScrollBarStyle::endInset;
    const QRect thumb = p.thumb();
    // The page is a quarter of the content; no arrow buttons take any of the track.
    EXPECT_NEAR(thumb.height(), track * p.bar().pageStep() / (p.bar().maximum() + p.bar().pageStep()), 1);
    EXPECT_EQ(thumb.top(), ScrollBarStyle::endInset);
    p.bar().setValue(p.bar().maximum());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1.
    EXPECT_EQ(p.thumb().bottom(), p.bar().height() - 1 - ScrollBarStyle::endInset);
}

TEST(ScrollBarStyle, ClicksAndDragsReachWhatIsDrawn) {
    // Each act returns the value it should leave.
    struct Case {
        const char* name;
        int startValue;
        // The expected value is worked out from the live pane, because page step and maximum
        // depend on its layout.
        std::function<int(Pane&)> act;
    };
    const Case cases[] = {
        {"a click below the thumb pages down", 0,
         [](Pane& p) {
             p.click({5, p.thumb().bottom() + 20});
             return p.bar().pageStep();
         }},
        {"a click above the thumb pages up", 900,
         [](Pane& p) {
             // The maximum is at least 900, as 1200 of content meets a view of at most 300, so the
             // start value is not cut short. One page up leaves about 600.
             p.click({5, p.thumb().top() - 20});
             return 900 - p.bar().pageStep();
         }},
        {"the thumb dragged to the end scrolls to the end", 0,
         [](Pane& p) {
             // Taken before the press, since the thumb moves during the drag and its centre with
             // it.
             const QPoint grip = p.thumb().center();
             p.mouse(QEvent::MouseButtonPress, grip);
             // A whole bar's height is further than the thumb can go, so the value must stop at
             // the maximum.
             p.mouse(QEvent::MouseMove, grip + QPoint(0, p.bar().height()));
             p.mouse(QEvent::MouseButtonRelease, grip + QPoint(0, p.bar().height()));
             return p.bar().maximum();
         }},
        {"the thumb dragged by half the free track scrolls half way", 0,
         [](Pane& p) {
             // The distance the thumb can travel. Insets aside, a 300 pixel bar with a thumb of 75
             // leaves 225, and moving 112 of them scrolls to about 450 of 900.
             const int free = p.bar().height() - 2 * ScrollBarStyle::endInset - p.thumb().height();
             const QPoint grip = p.thumb().center();
             p.mouse(QEvent::MouseButtonPress, grip);
             p.mouse(QEvent::MouseMove, grip + QPoint(0, free / 2));
             p.mouse(QEvent::MouseButtonRelease, grip + QPoint(0, free / 2));
             return p.bar().maximum() / 2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pane for each case, so no scroll position or pressed state carries over.
        Pane p;
        p.bar().setValue(c.startValue);
        const int expected = c.act(p);
        // One pixel of drag is worth about 4 units (900 over 225), so whole pixels cannot hit the
        // value exactly. The tolerance is about 10.
        EXPECT_NEAR(p.bar().value(), expected, p.bar().maximum() / 100 + 1);
    }
}
