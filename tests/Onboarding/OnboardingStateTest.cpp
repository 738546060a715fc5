// SPDX-License-Identifier: MIT
// The walkthrough's steps and the window that ends it: completion runs once, with the switch's value,
// however the window closes.
#include "Onboarding/OnboardingState.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindow.h"
#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using Step = OnboardingState::Step;

TEST(OnboardingStateTest, StepsMoveOneAtATimeAndRecordTheDirection) {
    OnboardingState state;
    // A fixed answer keeps the test independent of the application's motion setting.
    state.reduceMotion = [] { return false; };
    int finished = 0;
    QObject::connect(&state, &OnboardingState::finished, [&] { ++finished; });
    EXPECT_EQ(state.step(), Step::welcome);
    EXPECT_TRUE(state.launchAtLogin());
    EXPECT_TRUE(state.isMovingForward());

    // On the first step, back changes nothing, not even the direction it would set.
    int changes = 0;
    QObject::connect(&state, &OnboardingState::stateChanged, [&] { ++changes; });
    state.back();
    EXPECT_EQ(changes, 0);

    // Three calls lead from welcome through notifications and launchAtLogin to ready. Arriving
    // there must not finish yet; that takes one more next().
    state.next();
    state.next();
    state.next();
    EXPECT_EQ(state.step(), Step::ready);
    EXPECT_EQ(finished, 0);

    // The direction is written before the step, so an observer of the step sees it already.
    std::vector<std::pair<Step, bool>> seen;
    // stateChanged reports direction and step alike, so one back() from ready records (ready,
    // false) and then (launchAtLogin, false).
    QObject::connect(&state, &OnboardingState::stateChanged,
                     [&] { seen.emplace_back(state.step(), state.isMovingForward()); });
    state.back();
    EXPECT_EQ(seen.back(), std::make_pair(Step::launchAtLogin, false));
    EXPECT_EQ(seen.front(), std::make_pair(Step::ready, false)) << "direction first, on its own";
    state.back();
    EXPECT_EQ(state.step(), Step::notifications);
    state.next();
    EXPECT_EQ(state.step(), Step::launchAtLogin);
    EXPECT_TRUE(state.isMovingForward());
    state.next();

    // On the last step, next only finishes.
    changes = 0;
    state.next();
    EXPECT_EQ(state.step(), Step::ready);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(changes, 0);

    state.setLaunchAtLogin(false);
    // The switch starts on, so the first call is a real change and notifies once.
    EXPECT_EQ(changes, 1);
    state.setLaunchAtLogin(false);
    EXPECT_EQ(changes, 1) << "an unchanged value notifies nobody";
}

TEST(OnboardingStateTest, StepChangesRunUnderTheSpringOrTheQuickEaseWithReduceMotion) {
    OnboardingState state;
    bool reduce = false;
    // Captures the flag by reference, so flipping it below affects the next step change of the
    // same state.
    state.reduceMotion = [&] { return reduce; };
    state.next();
    EXPECT_EQ(state.stepAnimation(), Animation::spring(0.32, 0.86));
    reduce = true;
    state.back();
    EXPECT_EQ(state.stepAnimation(), Theme::quickEase());

    // Without a stand-in, the system's setting as the application carries it.
    OnboardingState system;
    // The environment is set on the application object, which outlives this test, so it has to be
    // reset below or later tests would inherit reduced motion.
    Environment::set(qApp, {.reduceMotion = true});
    system.next();
    EXPECT_EQ(system.stepAnimation(), Theme::quickEase());
    Environment::set(qApp, {});
    system.next();
    EXPECT_EQ(system.stepAnimation(), Animation::spring(0.32, 0.86));
}

namespace {

// One way to end the walkthrough. The loop moves stepsForward pages on, turns the switch off if
// asked, then runs end. The expected choice is not stored but derived as !switchOff, which holds
// because the switch starts on.
struct Ending {
    const char* how;
    int stepsForward;
    bool switchOff;
    std::function<void(OnboardingWindow&)> end;
};

// sendEvent delivers straight to the target before returning, so the key does not depend on which
// widget has the focus.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

} // namespace

TEST(OnboardingStateTest, EveryWayOfClosingCompletesOnceWithTheSwitchsValue) {
    const std::vector<Ending> endings{
        {"close button on the first page", 0, false, [](auto& c) { c.window()->close(); }},
        {"Escape on the third page, switch off", 2, true, [](auto& c) { press(c.view(), Qt::Key_Escape); }},
        {"Get Started on the last page", 3, false, [](auto& c) { c.state().next(); }},
        {"Return on the last page, switch off", 3, true, [](auto& c) { press(c.view(), Qt::Key_Return); }},
        // finish() alone completes but leaves the window to its owner.
        {"finish called directly", 1, false, [](auto& c) { c.finish(); }},
    };
    for (const Ending& e : endings) {
        // Keeps every reported choice, so one comparison with a single-element list checks both
        // count and value: with the switch off it must be exactly {false}.
        std::vector<bool> calls;
        OnboardingWindow controller(std::nullopt);
        QObject::connect(&controller, &OnboardingWindow::completed, &controller,
                         [&](bool choice) { calls.push_back(choice); });
        controller.showWindow();
        QApplication::processEvents();
        for (int i = 0; i < e.stepsForward; ++i)
            controller.state().next();
        if (e.switchOff) controller.state().setLaunchAtLogin(false);
        // Neither turning pages nor changing the switch may complete; only the ending itself does.
        ASSERT_TRUE(calls.empty()) << e.how;

        e.end(controller);
        QApplication::processEvents();
        EXPECT_EQ(calls, std::vector<bool>{!e.switchOff}) << e.how;
        EXPECT_TRUE(controller.isComplete()) << e.how;
        // A stepsForward of 1 marks the row that calls finish() directly, the one case where the
        // window may stay open. Another row with that value would silently skip this check.
        if (e.stepsForward != 1) {
            EXPECT_FALSE(controller.window()->isVisible()) << e.how;
        }

        // A second close request or finish does not complete again.
        controller.window()->show();
        // The window is shown again first so that close() acts on a visible window, as a second
        // request by the user would.
        controller.window()->close();
        controller.finish();
        EXPECT_EQ(calls.size(), 1u) << e.how;
    }
}

TEST(OnboardingStateTest, TheWindowIsAFixedTitledWindowOfTheViewsSize) {
    OnboardingWindow controller(Shortcut(0x31, Qt::MetaModifier | Qt::AltModifier));
    QWidget* window = controller.window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Vellmora"));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), QSize(560, 470));
    EXPECT_EQ(window->maximumSize(), QSize(560, 470));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The controller still hands out its window after a close, as the test above uses it, so
    // closing must not delete it.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(controller.state().step(), Step::welcome);
    EXPECT_EQ(controller.view()->size(), QSize(560, 470));

    // The state goes with its controller, and with it whatever listened for the finish.
    auto* doomed = new OnboardingWindow(std::nullopt);
    // Destroying a controller whose window is still open must not count as completing; an emission
    // during the delete would fail here.
    QObject::connect(doomed, &OnboardingWindow::completed, doomed, [](bool) { FAIL() << "no completion"; });
    doomed->showWindow();
    // QPointer turns null when its object is destroyed, so the check after the delete does not
    // touch a dangling pointer.
    const QPointer<OnboardingState> state = &doomed->state();
    delete doomed;
    EXPECT_TRUE(state.isNull());
}
