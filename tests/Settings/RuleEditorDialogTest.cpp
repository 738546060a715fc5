// SPDX-License-Identifier: MIT
#include "Settings/RuleEditorDialog.h"

#include "Blocks/PaneLabel.h"
#include "Blocks/SwitchToggle.h"
#include "Engine/TimeOfDay.h"
#include "Settings/AppPickerDialog.h"
#include "Settings/SettingsSection.h"
#include "Settings/WeekdayPicker.h"
#include "Style/PrimaryActionButton.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

// Delivers a key the way the window system does: shortcuts first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};

// Opens a rule editor and records what it hands back, so that a test can count saves and deletions
// after the dialog has closed. The connected lambdas hold this, so an Editor must stay where it
// was built.
struct Editor {
    Editor(Rule rule, bool isNew) : original(rule), dialog(rule, isNew, nullptr, sources) {
        QObject::connect(&dialog, &RuleEditorDialog::saved, &dialog,
                         [this](const Rule& r) { saved.append(r); });
        QObject::connect(&dialog, &RuleEditorDialog::deleted, &dialog, [this](const QUuid& id) {
            // Checked inside the slot, so every test that deletes a rule also checks that the
            // right id is announced.
            EXPECT_EQ(id, original.id);
            ++deleted;
        });
        dialog.show();
    }
    QStringList sectionTitles() const {
        QStringList out;
        // The sections have no meta-object of their own: findChildren would match every widget.
        for (QWidget* w : dialog.form()->findChildren<QWidget*>())
            if (auto* s = dynamic_cast<SettingsSection*>(w))
                out << (s->titleLabel() ? s->titleLabel()->text() : QStringLiteral("-"));
        return out;
    }
    Rule original;
    QList<Rule> saved;
    int deleted = 0;
    // Declared last: members are destroyed in reverse order, so the dialog goes before the lists
    // and counters its signals write to.
    RuleEditorDialog dialog;
};

Rule ruleOf(Rule::Kind kind) {
    return Rule(kind);
}

// Id and name both come from the number, so calling it again with the same number gives an equal
// app: app(3) is org.example.App3, "App 3".
AppRef app(int i) {
    return {QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App %1").arg(i)};
}

} // namespace

TEST(RuleEditorDialogTest, EachKindShowsItsSectionHeightAndCompleteness) {
    struct Case {
        Rule::Kind kind;
        QStringList sections;
        int height;
        bool canConfirm;
    };
    // The two kinds about apps cannot be confirmed at first because a new rule has no apps yet.
    // The others start with values that are already complete.
    const Case cases[] = {
        {Rule::Kind::appsRunning, {"Apps", "-"}, 380, false},
        {Rule::Kind::appFrontmost, {"Apps", "-"}, 380, false},
        {Rule::Kind::powerAdapter, {"-"}, 320, true},
        {Rule::Kind::externalDisplay, {"-"}, 320, true},
        {Rule::Kind::network, {"Threshold", "-"}, 440, true},
        {Rule::Kind::cpu, {"Threshold", "-"}, 440, true},
        {Rule::Kind::schedule, {"Schedule", "-"}, 500, true},
    };
    for (const Case& c : cases) {
        Editor e(ruleOf(c.kind), true);
        const QString kind = Rule::rawValue(c.kind);
        EXPECT_EQ(e.sectionTitles(), c.sections) << kind.toStdString();
        EXPECT_EQ(e.dialog.size(), QSize(480, c.height)) << kind.toStdString();
        EXPECT_EQ(e.dialog.confirmButton()->isEnabled(), c.canConfirm) << kind.toStdString();
        EXPECT_EQ(e.dialog.confirmButton()->text(), "Add Rule");
        EXPECT_EQ(e.dialog.deleteButton(), nullptr);
        // The accessor of a control that belongs to another kind returns null, so each of these
        // checks covers both presence and absence.
        EXPECT_EQ(e.dialog.chooseAppsButton() != nullptr,
                  c.kind == Rule::Kind::appsRunning || c.kind == Rule::Kind::appFrontmost);
        EXPECT_EQ(e.dialog.networkStepper() != nullptr, c.kind == Rule::Kind::network);
        EXPECT_EQ(e.dialog.cpuSlider() != nullptr, c.kind == Rule::Kind::cpu);
        EXPECT_EQ(e.dialog.weekdayPicker() != nullptr, c.kind == Rule::Kind::schedule);
        // The order matters beyond looks: another test picks the second entry by its index and
        // expects the system mode.
        EXPECT_EQ(e.dialog.modePicker()->itemText(0), "Display on");
        EXPECT_EQ(e.dialog.modePicker()->itemText(1), "Display can sleep");
        EXPECT_TRUE(e.dialog.enabledToggle()->isChecked());
    }
}

TEST(RuleEditorDialogTest, AppsChosenInThePickerGrowTheDialogAndCompleteTheRule) {
    Editor e(ruleOf(Rule::Kind::appsRunning), true);
    AppPickerDialog* picker = e.dialog.chooseApps();
    // The picker lists the apps only once a scan has finished, so there are no rows to click
    // before that.
    ASSERT_TRUE(test::waitUntil([&] { return !picker->isLoading(); }, 5000));
    for (QAbstractButton* row : picker->rowButtons())
        if (row->text() == "Okular" || row->text() == "Probe") row->click();
    QApplication::processEvents();
    EXPECT_TRUE(e.dialog.rule().apps.isEmpty()); // nothing reaches the editor before Done
    picker->confirmButton()->click();
    EXPECT_EQ(e.dialog.rule().apps,
              (QList<AppRef>{{"kde-okular", "Okular"}, {"vendor-tools-probe", "Probe"}}));
    // Each app adds 34 to the 380 of an empty list: 380 + 2 * 34 = 448.
    EXPECT_EQ(e.dialog.height(), 448);
    EXPECT_TRUE(e.dialog.confirmButton()->isEnabled());
    EXPECT_EQ(e.dialog.removeAppButtons().size(), 2);
    EXPECT_EQ(e.dialog.removeAppButtons()[1]->accessibleName(), "Remove Probe");
    EXPECT_TRUE(e.saved.isEmpty()); // nor the stored list before the editor's own confirm
    // The editor still counts as picking for a moment after Done, so wait before opening a second
    // picker.
    ASSERT_TRUE(test::waitUntil([&] { return !e.dialog.isPickingApps(); }, 1000));

    // The picker opens with the current apps chosen; closing it without Done changes nothing.
    picker = e.dialog.chooseApps();
    EXPECT_EQ(picker->chosen(), e.dialog.rule().apps);
    // Changes the picker's own selection only; Cancel must leave the two apps in the editor as
    // they were.
    picker->toggle(picker->chosen().first(), true);
    picker->cancelButton()->click();
    EXPECT_EQ(e.dialog.rule().apps.size(), 2);

    e.dialog.confirmButton()->click();
    ASSERT_EQ(e.saved.size(), 1);
    EXPECT_EQ(e.saved.first().apps.size(), 2);
    // The id has to survive the editing, since it is what ties the saved rule to the one that was
    // opened.
    EXPECT_EQ(e.saved.first().id, e.original.id);
    EXPECT_FALSE(e.dialog.isVisible());
}

TEST(RuleEditorDialogTest, HeightStopsGrowingAtFiveAppsAndRemovingDropsEveryEntryOfTheId) {
    Rule rule = ruleOf(Rule::Kind::appFrontmost);
    for (int i = 0; i < 7; ++i)
        rule.apps.append(app(i));
    // Same id as app(3) under another name, to show that removal goes by id.
    rule.apps.append(AppRef{"org.example.App3", "App 3 again"});
    Editor e(rule, false);
    // Eight entries, but the height counts five at most: 380 + 5 * 34 = 550.
    EXPECT_EQ(e.dialog.height(), 550);
    e.dialog.removeApp(app(3));
    QApplication::processEvents();
    // One call removes both entries with the id of app(3), taking eight down to six.
    EXPECT_EQ(e.dialog.rule().apps.size(), 6);
    EXPECT_EQ(e.dialog.removeAppButtons().size(), 6);
    for (int i : {0, 1, 2, 4, 5})
        e.dialog.removeApp(app(i));
    QApplication::processEvents();
    EXPECT_EQ(e.dialog.rule().apps, QList<AppRef>{app(6)});
    // A single app is left, so 380 + 34 = 414; removing it brings back the bare 380.
    EXPECT_EQ(e.dialog.height(), 414);
    e.dialog.removeAppButtons().first()->click();
    QApplication::processEvents();
    EXPECT_EQ(e.dialog.height(), 380);
    EXPECT_FALSE(e.dialog.confirmButton()->isEnabled());
    EXPECT_EQ(e.dialog.confirmButton()->text(), "Save");
}

TEST(RuleEditorDialogTest, CancelOrEscapeDropTheEditsAndConfirmHandsThemBackOnce) {
    for (int way = 0; way < 3; ++way) { // cancel, escape, save
        Rule rule = ruleOf(Rule::Kind::cpu);
        Editor e(rule, false);
        // Three edits to different fields, so a save that forgets one of them shows up in the
        // comparison at the end.
        e.dialog.cpuSlider()->setValue(70);
        e.dialog.modePicker()->setCurrentIndex(1);
        e.dialog.enabledToggle()->click();
        if (way == 0) {
            e.dialog.cancelButton()->click();
        } else if (way == 1) {
            // Sent straight to the dialog, so the case does not depend on which widget has the
            // focus.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&e.dialog, &key);
        } else {
            e.dialog.confirmButton()->click();
        }
        EXPECT_FALSE(e.dialog.isVisible()) << way;
        EXPECT_EQ(e.deleted, 0);
        if (way < 2) {
            EXPECT_TRUE(e.saved.isEmpty()) << way;
            continue;
        }
        ASSERT_EQ(e.saved.size(), 1);
        // Starts from the rule that went in and changes just the three edited fields. Comparing
        // whole rules then also shows that nothing else was altered, the id included.
        Rule expected = rule;
        expected.cpuThreshold = 70;
        expected.mode = PowerSession::Mode::system;
        expected.isEnabled = false;
        EXPECT_EQ(e.saved.first(), expected);
    }
}

TEST(RuleEditorDialogTest, DeleteRuleAsksOnceWithoutSaving) {
    Editor e(ruleOf(Rule::Kind::powerAdapter), false);
    ASSERT_NE(e.dialog.deleteButton(), nullptr);
    e.dialog.deleteButton()->click();
    EXPECT_EQ(e.deleted, 1);
    // Deleting closes the dialog through its own signal; it must not hand the rule back as saved
    // too.
    EXPECT_TRUE(e.saved.isEmpty());
    EXPECT_FALSE(e.dialog.isVisible());
}

TEST(RuleEditorDialogTest, ThresholdsStayInTheirRangesAndSteps) {
    Editor net(ruleOf(Rule::Kind::network), true);
    QSpinBox* stepper = net.dialog.networkStepper();
    EXPECT_EQ(stepper->text(), "200 KB/s");
    // 50 is the floor, so the step down that follows must leave it there.
    stepper->setValue(50);
    stepper->stepDown();
    EXPECT_EQ(net.dialog.rule().networkThreshold, 50);
    EXPECT_EQ(stepper->text(), "50 KB/s");
    // The first step up reaches the ceiling of 10000 and the second must stay on it.
    stepper->setValue(9950);
    stepper->stepUp();
    stepper->stepUp();
    EXPECT_EQ(net.dialog.rule().networkThreshold, 10000);
    EXPECT_EQ(stepper->text(), "10000 KB/s");

    Editor cpu(ruleOf(Rule::Kind::cpu), true);
    EXPECT_EQ(cpu.dialog.cpuValue()->text(), "40 %");
    struct Case {
        int set, stored;
    };
    // Values go to the nearest multiple of 5 within 10 to 95: 37 falls to 35 and 38 rises to 40,
    // while 5 and 120 end at the limits.
    for (const Case c : {Case{5, 10}, Case{37, 35}, Case{38, 40}, Case{95, 95}, Case{120, 95}}) {
        cpu.dialog.cpuSlider()->setValue(c.set);
        EXPECT_EQ(cpu.dialog.rule().cpuThreshold, c.stored) << c.set;
        EXPECT_EQ(cpu.dialog.cpuValue()->text(), QString("%1 %").arg(c.stored)) << c.set;
    }
    EXPECT_EQ(cpu.dialog.cpuSlider()->accessibleName(), "CPU threshold");
}

TEST(RuleEditorDialogTest, ATypedThresholdCountsWhenReturnConfirmsAndLandsOnAStep) {
    // Typed values are brought into 50 to 10000 and onto a step of 50: 20 rises to 50, and 123
    // lies nearer to 100 than to 150. The last is the largest 32-bit int, where rounding up before
    // limiting would overflow.
    const struct {
        const char* typed;
        qint64 saved;
    } cases[] = {{"450", 450}, {"20", 50}, {"123", 100}, {"99999", 10000}, {"2147483647", 10000}};
    for (const auto& c : cases) {
        Editor e(ruleOf(Rule::Kind::network), false);
        e.dialog.activateWindow();
        // Focus and the handling of shortcuts depend on the active window, and activation may
        // arrive a little later, so it is waited for.
        ASSERT_TRUE(test::waitUntil([&] { return e.dialog.isActiveWindow(); }, 5000));
        auto* edit = e.dialog.networkStepper()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Selects the old value, so that the first digit replaces it instead of being added to it.
        edit->selectAll();
        for (const QChar digit : QString::fromLatin1(c.typed)) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, digit);
            QApplication::sendEvent(edit, &key);
        }
        // While typing, the digits stand as entered with the unit after them, even outside the
        // range: "20" is corrected only on confirming.
        EXPECT_TRUE(edit->text().startsWith(QString::fromLatin1(c.typed) + " "))
            << edit->text().toStdString();
        // Return is offered as a shortcut first, so it can confirm the dialog while the field
        // still has the focus. The number just typed has to count all the same.
        ASSERT_TRUE(qt_sendShortcutOverrideEvent(edit, 0, Qt::Key_Return, Qt::NoModifier, "\r", false, 1));
        ASSERT_EQ(e.saved.size(), 1) << c.typed;
        EXPECT_EQ(e.saved.first().networkThreshold, c.saved) << c.typed;
    }
}

TEST(RuleEditorDialogTest, ScheduleDaysAndTimes) {
    Editor e(ruleOf(Rule::Kind::schedule), false);
    // Toggling days 2 to 6 empties the set, so these are the days a new schedule starts with. Day
    // 1 is Sunday, which makes them Monday to Friday.
    for (int day : {2, 3, 4, 5, 6})
        e.dialog.weekdayPicker()->toggle(day);
    EXPECT_TRUE(e.dialog.rule().schedule.weekdays.isEmpty());
    // A schedule without a day can never hold, so it cannot be saved until one is chosen.
    EXPECT_FALSE(e.dialog.confirmButton()->isEnabled());
    e.dialog.weekdayPicker()->toggle(1);
    EXPECT_TRUE(e.dialog.confirmButton()->isEnabled());
    // The 41 seconds are there to be dropped: a TimeOfDay keeps hours and minutes.
    e.dialog.startPicker()->setTime(QTime(22, 0, 41));
    e.dialog.endPicker()->setTime(QTime(6, 0));
    EXPECT_EQ(e.dialog.rule().schedule.start, (TimeOfDay{22, 0}));
    // An end earlier than the start is accepted as it stands, here 22:00 to 6:00, with no swap of
    // the two.
    EXPECT_EQ(e.dialog.rule().schedule.end, (TimeOfDay{6, 0}));
    e.dialog.confirmButton()->click();
    ASSERT_EQ(e.saved.size(), 1);
    EXPECT_EQ(e.saved.first().schedule.weekdays, QSet<qint64>{1});
}

// A time set to the minute is saved to the minute and shown again as set, in 24- and 12-hour locales.
TEST(RuleEditorDialogTest, AScheduleSavedAtHalfPastFiveReadsBackSo) {
    for (const QLocale& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Must come before the editor is built, so that its time fields are made under this
        // locale.
        QLocale::setDefault(locale);
        Editor e(ruleOf(Rule::Kind::schedule), false);
        e.dialog.startPicker()->setTime(QTime(17, 30));
        e.dialog.endPicker()->setTime(QTime(23, 45));
        e.dialog.confirmButton()->click();
        ASSERT_EQ(e.saved.size(), 1);
        EXPECT_EQ(e.saved.first().schedule.start, (TimeOfDay{17, 30}));
        EXPECT_EQ(e.saved.first().schedule.end, (TimeOfDay{23, 45}));
        // Opens a second editor on the saved rule, which carries the times through saving and
        // showing again.
        Editor again(e.saved.first(), false);
        EXPECT_EQ(again.dialog.startPicker()->time(), QTime(17, 30));
        EXPECT_EQ(again.dialog.startPicker()->text(),
                  locale.toString(QTime(17, 30), clockTimeFormat(locale)));
        EXPECT_EQ(again.dialog.endPicker()->time(), QTime(23, 45));
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    QLocale::setDefault(QLocale::c());
}

TEST(WeekdayPickerTest, CirclesBeginWithTheCalendarsFirstDayAndToggleThroughTheBinding) {
    // The argument is the first day of the week, with 1 for Sunday. The days before it move to the
    // end, so 2 gives Monday first and Sunday last.
    EXPECT_EQ(WeekdayPicker::dayOrder(1), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(WeekdayPicker::dayOrder(2), (QList<int>{2, 3, 4, 5, 6, 7, 1}));
    QSet<qint64> days{3};
    int writes = 0;
    // The chosen days live outside the picker: it reads them through the first function and hands
    // back a whole new set through the second. The final 2 starts the week on Monday.
    WeekdayPicker picker([&] { return days; },
                         [&](const QSet<qint64>& set) {
                             days = set;
                             ++writes;
                         },
                         nullptr, 2);
    ASSERT_EQ(picker.dayButtons().size(), 7);
    EXPECT_EQ(picker.dayButtons().first()->accessibleName(), "Monday");
    EXPECT_EQ(picker.dayButtons().last()->accessibleName(), "Sunday");
    // Buttons follow the shown order, not the day numbers: index 1 is day 3, Tuesday, the one day
    // set at the start.
    EXPECT_TRUE(picker.dayButtons()[1]->isChecked());
    picker.dayButtons().first()->click();
    EXPECT_EQ(days, (QSet<qint64>{2, 3}));
    // The first click added day 2 and kept 3; this one removes 3, so each click builds on the set
    // as last written.
    picker.dayButtons()[1]->click();
    EXPECT_EQ(days, QSet<qint64>{2});
    // One write for each click, and none from building the picker.
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(picker.dayButtons().first()->isChecked());
    EXPECT_FALSE(picker.dayButtons()[1]->isChecked());
}
