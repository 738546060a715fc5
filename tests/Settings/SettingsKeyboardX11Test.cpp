// SPDX-License-Identifier: MIT
// Keyboard walks of the settings window's panes, the rule editor and the app picker, with the app names
// people have (one of about 80 characters, a rule of several apps). Also run at twice the scale.
#include "Blocks/SwitchToggle.h"
#include "KeyboardWalk.h"
#include "PopoverFixture.h"
#include "Settings/AboutSettingsPane.h"
#include "Settings/AppPickerDialog.h"
#include "Settings/GeneralSettingsPane.h"
#include "Settings/RuleEditorDialog.h"
#include "Settings/RuleRow.h"
#include "Settings/RulesSettingsPane.h"
#include "Settings/SafetySettingsPane.h"
#include "Settings/SettingsView.h"
#include "Settings/SettingsWindow.h"
#include "Settings/ShortcutRecorder.h"
#include "Settings/WeekdayPicker.h"
#include "Style/PrimaryActionButton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using test::Done;
using test::WalkStop;

namespace {

// Walks real dialogs and panes by keyboard and checks that each control is reached in order and
// answers its key. A stop pairs a name and a function that finds the control with a check in two
// steps: the outer function runs first and can note the state, and the Done it returns tells
// whether the key has had its effect. The helpers build such checks for lists, menus and plain
// conditions, and some also undo the effect. Controls are looked up when needed, so stops can be
// listed before the window is shown.
const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
// Handed to the rule editor and the app picker, so that they scan the fixture directories.
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};

// Entry 1 is the very long name. The tests pick it by index, for the rule of a single app and as
// the picker's first choice, so it has to keep its place.
const QList<AppRef> longApps{
    {"org.libreoffice.LibreOffice.writer", "LibreOffice Writer"},
    {"com.example.Tabellen",
     "Äpfel und Birnen Tabellenkalkulation – Gemeinschaftsausgabe für Arbeitsgruppen (Flatpak)"},
    {"org.gimp.GIMP", "GNU Image Manipulation Program"},
};

// Gives null when that pane holds no widget of the type, so the type and the pane have to match;
// the callers use the result unchecked.
template <class Pane> Pane* pane(SettingsView& view, SettingsPane which) {
    return view.paneView(which)->findChild<Pane*>();
}

// Space opens a combo box's list; the list is closed again for the next stop.
std::function<Done()> opensList(std::function<QComboBox*()> box) {
    // The check has a side effect: the call that finds the list open also closes it, and until
    // then it just answers false.
    return [box] {
        QComboBox* b = box();
        return Done([b] {
            if (!b->view()->isVisible()) return false;
            b->hidePopup();
            return true;
        });
    };
}

// Compares names rather than ids, because the rows the picker test goes through are known to it by
// their text.
bool isChosen(const AppPickerDialog& dialog, const QString& name) {
    const QList<AppRef>& chosen = dialog.chosen();
    return std::any_of(chosen.begin(), chosen.end(), [&](const AppRef& app) { return app.name == name; });
}

// Space opens the menu, which runs a loop of its own until it closes: it is closed from inside.
std::function<Done()> opensMenu(std::function<QMenu*()> menu) {
    // The connection is made in the outer step, before the key, since the menu's own loop holds up
    // the code that opened it. The flag is shared because both the slot and the returned check use
    // it after this function has ended.
    return [menu] {
        QMenu* m = menu();
        auto shown = std::make_shared<bool>(false);
        const auto close = [m, shown] {
            *shown = true;
            // aboutToShow comes before the menu is visible, so closing it right there would be too
            // early. The zero timer fires once the menu's loop is running.
            QTimer::singleShot(0, m, &QMenu::close);
        };
        // A single-shot connection, so that opening the menu again later is not cut short by a
        // leftover slot.
        QObject::connect(m, &QMenu::aboutToShow, m, close, Qt::SingleShotConnection);
        return Done([shown] { return *shown; });
    };
}

// What a pane's key did, and the state it undoes so the next stop finds the window as it was.
std::function<Done()> holds(std::function<bool()> happened, std::function<void()> undo = {}) {
    // Nothing is noted beforehand, so the condition must be false before the key is pressed, or
    // the stop passes without the key having done anything. The undo runs in the same call that
    // first finds the condition true.
    return [happened, undo] {
        return Done([happened, undo] {
            if (!happened()) return false;
            if (undo) undo();
            return true;
        });
    };
}

// The launch-at-login entry, in memory.
struct Autostart {
    // Both functions hold this object's address, so it has to outlive the window and must not be
    // moved. The test declares it before the window for that reason.
    AutostartAccess access() {
        return {[this] { return on ? AutostartStatus::enabled : AutostartStatus::notRegistered; },
                [this](bool value) { on = value; }};
    }
    bool on = false;
};

} // namespace

// Each pane in turn: the sidebar, then the pane's controls in the order they are laid out.
TEST(SettingsKeyboard, everyPaneIsWalkedInLayoutOrder) {
    // The walk needs an X display; without one the test fails rather than being skipped.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    popover::Fixture f;
    Rule three(Rule::Kind::appsRunning);
    three.apps = longApps;
    Rule one(Rule::Kind::appFrontmost);
    one.apps = {longApps[1]};
    // The order decides the rows: the rule of three apps becomes row 0 and the rule with the one
    // long name row 1.
    f.model->settings().setRules({three, one});
    Autostart autostart;
    SettingsWindow controller(*f.model, autostart.access());
    SettingsView& view = *controller.view();
    QListWidget* list = view.sidebar();

    // Passes once a pane other than the one noted before the key is shown, so the key must lead to
    // a neighbour: Down from the upper panes, Up from About, which is last. The rectangle is that
    // of the current item, moved from the viewport's coordinates to the list's own.
    const auto sidebar = [&](const char* key) {
        return WalkStop{
            "sidebar", [list] { return list; },
            [&view] {
                const SettingsPane shown = view.shownPane();
                return Done([&view, shown] { return view.shownPane() != shown; });
            },
            key,
            [list] { return list->visualItemRect(list->currentItem()).translated(list->viewport()->pos()); }};
    };
    // The same function serves to find the button and to check it, so both steps look at the same
    // control.
    const auto switchStop = [](const char* name, std::function<QAbstractButton*()> button) {
        return WalkStop{name, button, test::toggles(button)};
    };

    auto* general = pane<GeneralSettingsPane>(view, SettingsPane::general);
    ShortcutRecorder* recorder = general->shortcutRecorder();
    auto* rules = pane<RulesSettingsPane>(view, SettingsPane::rules);
    // Asks the pane for its rows on each call, so no row pointer is kept across a change of the
    // rules. value() gives null for an index past the end.
    const auto row = [rules](int i) { return rules->rows().value(i); };
    auto* safety = pane<SafetySettingsPane>(view, SettingsPane::safety);
    auto* about = pane<AboutSettingsPane>(view, SettingsPane::about);
    f.model->settings().setValue(SettingsStore::batteryGuardEnabledKey,
                                 true); // the threshold takes the keyboard

    struct Case {
        SettingsPane pane;
        std::vector<WalkStop> stops;
    };
    // The lambdas with [=] copy the pane pointers, which stay valid as long as the controller
    // lives. Undo functions stop the recording and reject the dialogs, as an open dialog or a
    // running recording would take the keys meant for the next stop.
    const Case cases[] = {
        {SettingsPane::general,
         {sidebar("Down"),
          switchStop("Launch at login", [=] { return general->launchAtLoginSwitch(); }),
          {"record shortcut", [=] { return recorder->recordButton(); },
           holds([&f] { return f.hotkeys.suspended; }, [=] { recorder->toggleRecording(); })},
          {"clear shortcut", [=] { return recorder->clearButton(); },
           holds([&f] { return !f.model->settings().shortcut(); })},
          {"default duration", [=] { return general->defaultDurationPicker(); },
           opensList([=] { return general->defaultDurationPicker(); })},
          {"mode", [=] { return general->modePicker(); }, opensList([=] { return general->modePicker(); })},
          {"left click", [=] { return general->leftClickPicker(); },
           opensList([=] { return general->leftClickPicker(); })},
          switchStop("remaining time", [=] { return general->showTimeSwitch(); }),
          switchStop("tint", [=] { return general->tintIconSwitch(); })}},
        {SettingsPane::rules,
         {sidebar("Down"),
          {"first rule's Edit…", [=] { return row(0)->editButton(); },
           holds([=] { return rules->editor() != nullptr; }, [=] { rules->editor()->reject(); })},
          switchStop("first rule's switch", [=] { return row(0)->enabledSwitch(); }),
          {"second rule's Edit…", [=] { return row(1)->editButton(); },
           holds([=] { return rules->editor() != nullptr; }, [=] { rules->editor()->reject(); })},
          switchStop("second rule's switch", [=] { return row(1)->enabledSwitch(); }),
          {"Add Rule", [=] { return rules->addRuleButton(); },
           opensMenu([=] { return rules->addRuleMenu(); })}}},
        {SettingsPane::safety,
         {sidebar("Down"),
          switchStop("battery guard", [=] { return safety->batteryGuardSwitch(); }),
          {"threshold", [=] { return safety->thresholdSlider(); },
           [=] {
               // The value is noted when the stop is reached, not when the table is built. Right
               // must be able to raise it, so a slider already at its maximum would not pass.
               const int was = safety->thresholdSlider()->value();
               return Done([=] { return safety->thresholdSlider()->value() != was; });
           },
           "Right"},
          switchStop("Power Saver", [=] { return safety->lowPowerSwitch(); }),
          switchStop("warning", [=] { return safety->warnSwitch(); })}},
        {SettingsPane::about,
         {sidebar("Up"),
          {"Reset All Settings…", [=] { return about->resetButton(); },
           holds([=] { return about->isConfirmingReset(); }, [=] { about->confirmation()->reject(); })}}},
    };
    // The trace names the pane in a failure, as the same stop names come up in several cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(SettingsNavigation::title(c.pane).toStdString());
        controller.show(c.pane);
        test::walk(*controller.window(), c.stops);
    }
}

// The editor of a rule of three apps, one named in about 80 characters, the schedule's, the two
// thresholds' and that of a rule with no fields of its own: the form first, then Delete, Cancel, Save.
TEST(SettingsKeyboard, theRuleEditorIsWalkedFormFirst) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Rule apps(Rule::Kind::appsRunning);
    apps.apps = longApps;
    // Each kind adds its own stops in front of the five that all editors share. The external
    // display rule adds none, so its walk is just those five.
    for (const Rule& rule : {apps, Rule(Rule::Kind::schedule), Rule(Rule::Kind::network),
                             Rule(Rule::Kind::cpu), Rule(Rule::Kind::externalDisplay)}) {
        SCOPED_TRACE(Rule::title(rule.kind).toStdString());
        RuleEditorDialog dialog(rule, false, nullptr, sources);
        // Declared inside the loop, so each dialog starts from zero and the checks below can ask
        // for exactly one signal.
        int saves = 0, deletes = 0;
        QObject::connect(&dialog, &RuleEditorDialog::saved, &dialog, [&] { ++saves; });
        QObject::connect(&dialog, &RuleEditorDialog::deleted, &dialog, [&] { ++deletes; });
        std::vector<WalkStop> stops;
        if (rule.kind == Rule::Kind::appsRunning) {
            // The expected count ties the checks to keys pressed from the last button to the
            // first. With three apps, button 2 leaves two, button 1 leaves one and button 0 leaves
            // none; pressed first, button 0 would leave two and fail. Going backwards also keeps
            // the lower indexes valid.
            for (int i = 0; i < int(rule.apps.size()); ++i)
                stops.push_back({"remove app " + std::to_string(i),
                                 [&dialog, i] { return dialog.removeAppButtons().value(i); },
                                 holds([&dialog, i] { return dialog.rule().apps.size() == i; })});
            // The picker is a child of the editor, so it can be found there and rejected, which
            // leaves the rule's apps as they were.
            stops.push_back({"Choose Apps…", [&] { return dialog.chooseAppsButton(); },
                             holds([&] { return dialog.isPickingApps(); },
                                   [&] { dialog.findChild<AppPickerDialog*>()->reject(); })});
        } else if (rule.kind == Rule::Kind::network) {
            // The starting threshold is copied from the rule as the stop is built. That is enough
            // here, since no other stop in this walk changes it; Up has to take the value above
            // it.
            stops.push_back({"Faster than", [&] { return dialog.networkStepper(); },
                             [&dialog, was = rule.networkThreshold] {
                                 return Done([&dialog, was] { return dialog.rule().networkThreshold > was; });
                             },
                             "Up"});
        } else if (rule.kind == Rule::Kind::cpu) {
            stops.push_back({"Busier than", [&] { return dialog.cpuSlider(); },
                             [&dialog, was = rule.cpuThreshold] {
                                 return Done([&dialog, was] { return dialog.rule().cpuThreshold > was; });
                             },
                             "Right"});
        } else if (rule.kind == Rule::Kind::schedule) {
            // Indexes 0 to 6 cover the week's buttons. The whole set of days is compared, so
            // switching a day on or off both count.
            for (int day = 0; day < 7; ++day)
                stops.push_back({"day " + std::to_string(day),
                                 [&dialog, day] { return dialog.weekdayPicker()->dayButtons().value(day); },
                                 [&dialog] {
                                     const QSet<qint64> was = dialog.rule().schedule.weekdays;
                                     return Done(
                                         [&dialog, was] { return dialog.rule().schedule.weekdays != was; });
                                 }});
            using Field = QTimeEdit* (RuleEditorDialog::*)() const;
            // Pointers to the two getters let start and end share one stop; the time is read
            // through the getter both before and after the key.
            for (const auto& [name, field] :
                 {std::pair<const char*, Field>{"start", &RuleEditorDialog::startPicker},
                  std::pair<const char*, Field>{"end", &RuleEditorDialog::endPicker}})
                stops.push_back({name,
                                 [&dialog, field] { return (dialog.*field)(); },
                                 [&dialog, field] {
                                     const QTime was = (dialog.*field)()->time();
                                     return Done(
                                         [&dialog, field, was] { return (dialog.*field)()->time() != was; });
                                 },
                                 "Up",
                                 {},
                                 2});
        }
        stops.push_back({"While active", [&] { return dialog.modePicker(); },
                         opensList([&] { return dialog.modePicker(); })});
        stops.push_back({"Enabled", [&] { return dialog.enabledToggle(); },
                         test::toggles([&] { return dialog.enabledToggle(); })});
        stops.push_back(
            {"Delete Rule", [&] { return dialog.deleteButton(); }, holds([&] { return deletes == 1; })});
        // A new QDialog already has the result Rejected, so the hidden window is the sign that the
        // key worked; the result then tells this close from an accepted one.
        stops.push_back({"Cancel", [&] { return dialog.cancelButton(); },
                         holds([&] { return !dialog.isVisible() && dialog.result() == QDialog::Rejected; })});
        stops.push_back({"Save", [&] { return dialog.confirmButton(); }, holds([&] { return saves == 1; })});
        // The stops only hold functions that find the controls, so listing them before this point
        // is fine, but the controls can take the focus only once the dialog is shown.
        dialog.show();
        test::walk(dialog, stops);
    }
}

// The app picker: Search, the rows (one name of about 80 characters, elided), "Other App…", Cancel, Done.
// Space on a row chooses it or lets it go; a chosen app the scan did not find then leaves the list.
TEST(SettingsKeyboard, theAppPickerIsWalkedRowByRow) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    AppPickerDialog dialog({longApps[1]}, nullptr, sources);
    // Replaces the file chooser, which would wait for a person. The file lies under extra, outside
    // the two directories in sources, so the scan alone does not bring it in.
    dialog.openPanel = [](QWidget*) { return QStringList{root + "/extra/org.example.Outside.desktop"}; };
    int handed = 0;
    QObject::connect(&dialog, &AppPickerDialog::appsChosen, &dialog, [&] { ++handed; });
    dialog.show();
    // The rows are filled in after the dialog opens, and the stops below are made from them, so
    // the list has to be complete first.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }));
    const QList<QAbstractButton*> rows = dialog.rowButtons();
    // Guards the loop below: with no rows it would add no stops and the walk would prove nothing
    // about them.
    ASSERT_GE(rows.size(), 3);
    // Search has no check of a key; the walk just has to pass through it.
    std::vector<WalkStop> stops{{"Search", [&] { return dialog.searchField(); }}};
    // The name is copied now, while the button is looked up by index during the walk. The check
    // therefore still works by name after a row has left the list.
    for (int i = 0; i < int(rows.size()); ++i)
        stops.push_back({rows[i]->text().toStdString(), [&dialog, i] { return dialog.rowButtons().value(i); },
                         [&dialog, name = rows[i]->text()] {
                             // Compares with the state before the key, so it suits the app chosen
                             // from the start, which is let go, as well as the others, which get
                             // chosen.
                             const bool was = isChosen(dialog, name);
                             return Done([&dialog, name, was] { return isChosen(dialog, name) != was; });
                         }});
    // Finds the button by its label, so a changed label gives null here and the stop has nothing
    // to land on.
    const auto other = [&]() -> QWidget* {
        for (auto* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Other App\u2026")) return button;
        return nullptr;
    };
    // The id expected is the name of the file returned by openPanel, without its ending.
    stops.push_back({"Other App…", other, holds([&] {
                         return AppPickerDialog::contains(dialog.chosen(), "org.example.Outside");
                     })});
    stops.push_back({"Cancel", [&] { return dialog.cancelButton(); },
                     holds([&] { return !dialog.isVisible() && dialog.result() == QDialog::Rejected; })});
    // Counts the signal rather than looking at the window, as Cancel hides the dialog too but
    // should hand over nothing.
    stops.push_back({"Done", [&] { return dialog.confirmButton(); }, holds([&] { return handed == 1; })});
    test::walk(dialog, stops);
}
