// SPDX-License-Identifier: MIT
#include "Blocks/SwitchToggle.h"
#include "KeyboardWalk.h"
#include "Onboarding/OnboardingState.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindow.h"
#include "Style/PrimaryActionButton.h"

#include <QAbstractButton>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

using Step = OnboardingState::Step;
using test::Done;
using test::WalkStop;

namespace {

// A key that moves the walkthrough to another page, which is then turned back for the next stop.
std::function<Done()> turnsTo(OnboardingState& state, int by) {
    // The state is captured by reference and must outlive the stops built from it.
    return [&state, by] {
        // Read when the key's check is requested, not when the stop is listed, so it is the page
        // shown at that moment.
        const int from = rawValue(state.step());
        return Done([&state, from, by] {
            // Returns false without side effects until the page has turned, so it can be asked
            // repeatedly. From raw value 2 with by = -1 it waits for 1, then next() restores 2.
            // This relies on neighbouring steps having raw values one apart.
            if (rawValue(state.step()) != from + by) return false;
            by > 0 ? state.back() : state.next();
            return true;
        });
    };
}

} // namespace

// Each page: its own controls, then Back and the main button; the window itself is no stop.
TEST(OnboardingKeyboard, everyPageIsWalkedInLayoutOrder) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    for (Step step : OnboardingState::allSteps) {
        SCOPED_TRACE(rawValue(step));
        OnboardingWindow w(Shortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        OnboardingState& state = w.state();
        // Stops on reaching the wanted step, so next() is not called on the last page, where it
        // would finish the walkthrough.
        while (state.step() != step)
            state.next();
        OnboardingView* view = w.view();
        bool finished = false;
        QObject::connect(&state, &OnboardingState::finished, view, [&] { finished = true; });

        std::vector<WalkStop> stops;
        if (step == Step::launchAtLogin) {
            // The toggle is looked up on the current page at each call instead of being kept as a
            // pointer.
            const auto toggle = [view] { return view->currentPage()->findChild<SwitchToggle*>(); };
            stops.push_back({"Launch at login", toggle, test::toggles(toggle)});
        }
        // The first page gets no Back stop, as there is no earlier step to turn to.
        if (step != Step::welcome)
            stops.push_back({"Back", [view] { return view->backButton(); }, turnsTo(state, -1)});
        // On the last page the main button finishes and leaves the step unchanged, so turnsTo
        // would never report success; the finished flag is watched instead.
        if (step == Step::ready)
            stops.push_back({"Get Started", [view] { return view->mainButton(); },
                             [&finished] { return Done([&finished] { return finished; }); }});
        else
            stops.push_back({"Continue", [view] { return view->mainButton(); }, turnsTo(state, +1)});
        test::walk(*w.window(), stops);
    }
}
