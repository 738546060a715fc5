// SPDX-License-Identifier: MIT
#include "Style/WakeOwl.h"

#include "Style/Environment.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Follows the openness until it settles; returns how long that took and whether it passed between.
struct Travel {
    qint64 ms = 0;
    bool sawBetween = false;
};
Travel follow(WakeOwl& owl, double target) {
    Travel run;
    QElapsedTimer clock;
    clock.start();
    while (owl.openness() != target && clock.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        run.sawBetween |= owl.openness() > 0.05 && owl.openness() < 0.95;
    }
    run.ms = clock.elapsed();
    return run;
}

TEST(WakeOwlTest, OpennessSlidesWithTheOwlSpringOrTheQuickEaseUnderReduceMotion) {
    QWidget window;
    auto* owl = new WakeOwl(true, &window);
    owl->resize(64, 64);
    window.show();
    EXPECT_DOUBLE_EQ(owl->openness(), 1);

    owl->setAwake(false);
    const Travel spring = follow(*owl, 0);
    EXPECT_DOUBLE_EQ(owl->openness(), 0);
    EXPECT_TRUE(spring.sawBetween);

    Environment reduced;
    reduced.reduceMotion = true;
    Environment::set(&window, reduced);
    owl->setAwake(true);
    const Travel ease = follow(*owl, 1);
    EXPECT_DOUBLE_EQ(owl->openness(), 1);
    // The quick ease is well under the spring's settling time (about half a second).
    EXPECT_LT(ease.ms, spring.ms);
}

TEST(WakeOwlTest, TheOwlIsHiddenFromAssistiveTechnology) {
    WakeOwl owl(true);
    owl.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&owl);
    ASSERT_TRUE(iface);
    EXPECT_TRUE(iface->state().invisible);
    EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(owl.heightForWidth(99), 100);
}

} // namespace
