// SPDX-License-Identifier: MIT
#include "KeyboardWalk.h"
#include "PopoverFixture.h"
#include "Style/OptionTrack.h"
#include "Tray/ActiveRulesList.h"
#include "Tray/DurationChips.h"
#include "Tray/PopoverView.h"
#include "Tray/PopoverWindow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSpinBox>
#include <QTimeEdit>
#include <gtest/gtest.h>

using test::WalkStop;

namespace {

// Walks the popover with the keyboard, once with a custom length selected and once with an until
// time, because the selected kind decides which row of fields is open. Each case builds its own
// fixture and window, lists the stops in the expected focus order and hands them to test::walk. A
// stop has a name, a function that finds its widget and, where its key has an effect, a function
// that returns a check for that effect. Chips are found by index: 0 to 5 are the presets, 6 is
// until and 7 is custom.
QAbstractButton* chip(PopoverView* view, int index) {
    return view->durationChips()->findChild<OptionTrack*>()->cellButton(index);
}

// Takes whichever button findChild meets first in the rules list, so the walk relies on that being
// Edit.
QAbstractButton* rulesButton(PopoverView* view) {
    return view->rulesList()->findChild<QAbstractButton*>();
}

} // namespace

// Tab runs from the main button through the duration chips, the row the chosen chip opens, the mode,
// the rules' Edit and the footer; every stop shows the ring and its key does what a click does.
TEST(PopoverKeyboard, tabWalksEveryControlInLayoutOrder) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    struct Case {
        const char* name;
        DurationChoice selection;
    };
    const Case cases[] = {{"a length of its own", DurationChoice::custom(90)},
                          {"until a time", DurationChoice::until(19, 45)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popover::Fixture f;
        f.model->setCustomMinutes(90);
        f.model->select(c.selection);
        f.model->settings().setRules({f.displayRule()});
        auto* view = new PopoverView(*f.model);
        // A QPointer turns null if the window is destroyed during the walk, and the delete after
        // the walk then does nothing instead of freeing it twice.
        QPointer<PopoverWindow> window = new PopoverWindow(view);
        // Settings and Quit share this counter; their checks look only for a rise, not for which
        // signal came.
        int requests = 0;
        QObject::connect(view, &PopoverView::settingsRequested, view, [&] { ++requests; });
        QObject::connect(view, &PopoverView::quitRequested, view, [&] { ++requests; });
        window->showAt(QPoint(700, 0));

        // Three layers: picks(choice) gives the stop's function, that function gives the check,
        // and the check compares the model's selection. The choice is captured by value because
        // the inner functions run after picks has returned.
        const auto picks = [&f](DurationChoice choice) {
            return [&f, choice] { return [&f, choice] { return f.model->selection() == choice; }; };
        };
        // Reads the count when the stop's function is called, so that call has to come before the
        // key is sent for the rise to be seen.
        const auto requested = [&requests] {
            const int before = requests;
            return test::Done([&requests, before] { return requests > before; });
        };
        std::vector<WalkStop> stops{
            {"Keep Awake", [=] { return view->primaryButton(); },
             [&f] { return test::Done([&f] { return f.power->isActive(); }); }},
        };
        const QList<DurationChoice> presets{DurationChoice::preset(DurationPreset::minutes15),
                                            DurationChoice::preset(DurationPreset::minutes30),
                                            DurationChoice::preset(DurationPreset::hour1),
                                            DurationChoice::preset(DurationPreset::hours2),
                                            DurationChoice::preset(DurationPreset::hours4),
                                            DurationChoice::preset(DurationPreset::indefinite)};
        // The getters run after this loop has ended, so they hold a copy of i.
        for (int i = 0; i < presets.size(); ++i)
            stops.push_back({"chip " + std::to_string(i), [=] { return chip(view, i); }, picks(presets[i])});
        const bool until = std::holds_alternative<DurationChoice::Until>(c.selection.value);
        // Compares the kind of choice alone: opens(true) is met by any until time, opens(false) by
        // any selection that is not one.
        const auto opens = [&f](bool wantsUntil) {
            return std::function<test::Done()>([&f, wantsUntil] {
                return test::Done([&f, wantsUntil] {
                    return std::holds_alternative<DurationChoice::Until>(f.model->selection().value) ==
                           wantsUntil;
                });
            });
        };
        // The chip already chosen has nothing to pick.
        stops.push_back({"Until…", [=] { return chip(view, 6); }, until ? nullptr : opens(true)});
        stops.push_back({"Custom…", [=] { return chip(view, 7); }, until ? opens(false) : nullptr});
        if (until) {
            stops.push_back({"until field",
                             [=] { return view->untilField(); },
                             [=] {
                                 // Tests for a different time and not a later one, so a step that
                                 // wrapped around would count too.
                                 const QTime was = view->untilField()->time();
                                 return test::Done([=] { return view->untilField()->time() != was; });
                             },
                             "Up",
                             {},
                             2});
        } else {
            // The 90 minutes set above stand as 1 h and 30 min, both below the fields' maximums of
            // 23 and 55, so Up has room to raise each of them.
            for (QSpinBox* field : {view->hoursStepper(), view->minutesStepper()})
                stops.push_back({field->accessibleName().toStdString(), [=] { return field; },
                                 [=] {
                                     const int was = field->value();
                                     return test::Done([=] { return field->value() > was; });
                                 },
                                 "Up"});
        }
        const auto modeIs = [&f](PowerSession::Mode mode) {
            return
                [&f, mode] { return test::Done([&f, mode] { return f.model->settings().mode() == mode; }); };
        };
        stops.push_back({"Display on", [=] { return view->modePicker()->cellButton(0); },
                         modeIs(PowerSession::Mode::display)});
        stops.push_back({"Display can sleep", [=] { return view->modePicker()->cellButton(1); },
                         modeIs(PowerSession::Mode::system)});
        stops.push_back({"the rules' Edit", [=] { return rulesButton(view); },
                         test::fires([=] { return rulesButton(view); })});
        stops.push_back({"Settings…", [=] { return view->settingsButton(); }, requested});
        stops.push_back({"Quit", [=] { return view->quitButton(); }, requested});
        test::walk(*window, stops);
        delete window;
    }
}
