// SPDX-License-Identifier: MIT
#include "Settings/RulesSettingsPane.h"
#include "Contrast.h"

#include "Blocks/PaneLabel.h"
#include "Blocks/StatusDot.h"
#include "Blocks/SwitchToggle.h"
#include "PopoverFixture.h"
#include "Settings/EmptyState.h"
#include "Settings/RuleEditorDialog.h"
#include "Settings/RuleRow.h"
#include "Settings/SettingsNavigation.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsView.h"
#include "Style/PrimaryActionButton.h"
#include "Style/Theme.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using popover::Fixture;

namespace {

// Checks that the rules pane mirrors the rule list in the settings store and writes changes back
// to it. Most tests build this struct, put rules in with setRules, act through the pane's controls
// or methods, and then compare the rows, the live store and a second store read from the same
// defaults. Rows are fetched again after a change, because a toggle or deletion replaces them. The
// fixture is declared before the pane, which is built on its model and has to be destroyed first.
struct Pane {
    Pane() : pane(*f.model) {
        // The count includes the setRules calls a test makes itself, so a test that reads it sets
        // it back to zero first. The lambda holds this object's address, so a Pane has to stay
        // where it was built.
        QObject::connect(f.settings.get(), &SettingsStore::edited, [this] { ++stores; });
        pane.resize(560, 480);
        pane.show();
    }
    // The rules as a fresh store reads them back from the user defaults.
    QList<Rule> persisted() const { return SettingsStore(Defaults(*f.store)).rules(); }
    QStringList lines() const {
        QStringList out;
        for (RuleRow* row : pane.rows())
            out << row->titleLabel()->text() + " | " + row->statusLabel()->text();
        return out;
    }
    Fixture f;
    int stores = 0;
    RulesSettingsPane pane;
};

Rule appRule(bool enabled) {
    Rule r(Rule::Kind::appsRunning);
    r.apps = {AppRef{"org.gnome.Builder", "Builder"}};
    r.isEnabled = enabled;
    return r;
}

} // namespace

TEST(RulesSettingsPaneTest, TwentyRulesKeepTheirSizeInTheWindowAndScroll) {
    Fixture f;
    QList<Rule> rules;
    for (int i = 0; i < 20; ++i) {
        // The index wraps at the number of kinds, so the list starts again with the first kind
        // once each has had its turn, and the rows differ in content.
        Rule r(Rule::allKinds[i % std::size(Rule::allKinds)]);
        r.apps = {AppRef{"org.gnome.Builder", "Builder"}};
        rules << r;
    }
    f.settings->setRules(rules);
    SettingsNavigation navigation;
    // The rules pane is chosen before the view is built, so it is the one on screen when the sizes
    // are read.
    navigation.setPane(SettingsPane::rules);
    SettingsView view(navigation, *f.model);
    view.show();
    // Layout requests are posted events, and laying out one level can post more for the next, so
    // the sizes are read only after several passes.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();

    auto* area = dynamic_cast<QScrollArea*>(view.paneView(SettingsPane::rules));
    ASSERT_NE(area, nullptr);
    auto* pane = dynamic_cast<RulesSettingsPane*>(area->widget());
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->rows().size(), 20);
    // Starts at -1 so that a first row at top 0 passes. QRect::bottom is top + height - 1: a row
    // at 0 with height 60 ends at 59, and the next may start at 60 but not overlap it.
    int previousBottom = -1;
    for (RuleRow* row : pane->rows()) {
        SCOPED_TRACE(row->titleLabel()->text().toStdString());
        // A layout short of room would squeeze the rows below their hint; the pane has to grow and
        // scroll instead.
        EXPECT_GE(row->height(), row->sizeHint().height());
        EXPECT_GE(row->width(), row->minimumSizeHint().width());
        const QRect inPane(row->mapTo(pane, QPoint(0, 0)), row->size());
        EXPECT_GT(inPane.top(), previousBottom);
        previousBottom = inPane.bottom();
        // The title, the switch and the edit button lie inside their row.
        for (QWidget* part :
             std::initializer_list<QWidget*>{row->titleLabel(), row->enabledSwitch(), row->editButton()})
            EXPECT_TRUE(row->rect().contains(QRect(part->mapTo(row, QPoint(0, 0)), part->size())));
    }
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    // The range must cover what does not fit: a pane 1400 high in a viewport of 400 needs a
    // maximum of at least 1000.
    EXPECT_GE(area->verticalScrollBar()->maximum(), pane->height() - area->viewport()->height());
    // The last row and the menu under it can be scrolled into view.
    area->ensureWidgetVisible(pane->addRuleButton());
    // Mapped into the viewport after scrolling, so lying inside its rectangle means that the whole
    // button is visible.
    const QRect add(pane->addRuleButton()->mapTo(area->viewport(), QPoint(0, 0)),
                    pane->addRuleButton()->size());
    EXPECT_TRUE(area->viewport()->rect().contains(add));
}

TEST(RulesSettingsPaneTest, NoRulesShowsTheEmptyStateAndTheAddRuleMenu) {
    Pane p;
    ASSERT_NE(p.pane.emptyState(), nullptr);
    EXPECT_EQ(p.pane.emptyState()->titleLabel()->text(), "No rules yet");
    EXPECT_TRUE(p.pane.rows().isEmpty());
    EXPECT_EQ(p.pane.addRuleButton()->text(), "Add Rule");
    QStringList items;
    for (QAction* a : p.pane.addRuleMenu()->actions())
        items << a->text();
    QStringList titles;
    for (Rule::Kind kind : Rule::allKinds)
        titles << Rule::title(kind);
    // Comparing whole lists checks the number, the order and the wording of the entries together.
    EXPECT_EQ(items, titles);

    // A disabled rule is still a rule.
    p.f.settings->setRules({appRule(false)});
    // No events are processed after setRules, so the pane must drop its empty state and build the
    // row within that call.
    EXPECT_EQ(p.pane.emptyState(), nullptr);
    EXPECT_EQ(p.pane.rows().size(), 1);
}

// Each kind's symbol in the Add Rule menu stands out from the menu in both appearances (the theme's
// dark symbols were lost on a dark menu).
TEST(RulesSettingsPaneTest, TheAddRuleMenuSymbolsReadInBothAppearances) {
    Pane p;
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        QPalette palette = p.pane.palette();
        palette.setColor(QPalette::Window, Theme::windowBackground(appearance));
        palette.setColor(QPalette::WindowText, Theme::labelColor(appearance));
        // The actions are read after this call, so the icons have to follow a palette change on a
        // pane that already exists.
        p.pane.setPalette(palette);
        const QColor ground = Theme::windowBackground(appearance);
        for (QAction* action : p.pane.addRuleMenu()->actions()) {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            // The image is filled with the window colour first, so that transparent and smoothed
            // icon pixels blend with it as they would on the menu.
            image.fill(ground);
            QPainter painter(&image);
            action->icon().paint(&painter, image.rect());
            painter.end();
            // 1 is the ratio of two equal colours, so an icon that paints nothing stays there and
            // fails. The strongest pixel counts, since the smoothed edges of even a clear symbol
            // have little contrast.
            double best = 1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    best = std::max(best, test::contrast(image.pixel(x, y), ground.rgb()));
            EXPECT_GE(best, 3.0) << action->text().toStdString() << " in appearance " << int(appearance);
        }
    }
}

TEST(RulesSettingsPaneTest, RowsShowTheStatusWordAndDetailLive) {
    Pane p;
    const Rule display = p.f.displayRule();
    p.f.settings->setRules({display, appRule(true), appRule(false)});
    ASSERT_EQ(p.pane.rows().size(), 3);
    // Builds the text in the same form as Pane::lines, the title before the bar and the status
    // word and detail after it.
    const auto line = [](const Rule& r, const char* word) {
        return r.title() + " | " + word + " \u00B7 " + r.detail();
    };
    EXPECT_EQ(p.lines(), (QStringList{line(display, "Active"), line(appRule(true), "Waiting"),
                                      line(appRule(false), "Off")}));
    EXPECT_EQ(p.pane.rows()[0]->statusDot()->status(), RuleStatus::active);
    EXPECT_EQ(p.pane.rows()[2]->statusDot()->status(), RuleStatus::disabled);
    EXPECT_EQ(p.pane.rows()[1]->enabledSwitch()->accessibleName(), appRule(true).title() + " enabled");

    // Kept across the stop so that the pointer comparison below can tell an updated row from a new
    // one.
    RuleRow* first = p.pane.rows()[0];
    p.f.model->stop(); // Stop pauses the active rule: the row follows without being rebuilt
    EXPECT_EQ(p.pane.rows()[0], first);
    EXPECT_EQ(first->statusDot()->status(), RuleStatus::paused);
    EXPECT_TRUE(first->statusLabel()->text().startsWith("Paused \u00B7 "));
}

TEST(RulesSettingsPaneTest, AFrontmostRuleSaysWhenTheDesktopDoesNotTellWhichAppIsInFront) {
    Pane p;
    Rule front = appRule(true);
    front.kind = Rule::Kind::appFrontmost;
    for (bool tells : {true, false}) {
        p.f.sensors.tellsFrontmost = tells;
        // The same rule is used in both passes. Clearing the list first makes the second setRules
        // a real change, so the row is built with the new sensor answer.
        p.f.settings->setRules({});
        p.f.settings->setRules({front});
        ASSERT_EQ(p.pane.rows().size(), 1);
        const QString line = p.pane.rows()[0]->statusLabel()->text();
        // Without the sensor the row says Off although the rule is enabled, and the reason takes
        // the place of the rule's own detail.
        EXPECT_EQ(line, tells ? QString("Waiting \u00B7 ") + front.detail()
                              : QString("Off \u00B7 This desktop does not tell which app is in front"));
        p.pane.edit(front);
        ASSERT_NE(p.pane.editor(), nullptr);
        ASSERT_NE(p.pane.editor()->appsBlock(), nullptr);
        // The footer label may be missing altogether; when the desktop does tell, a missing label
        // and an empty one are both accepted.
        const auto* footer = p.pane.editor()->appsBlock()->footerLabel();
        if (tells)
            EXPECT_TRUE(!footer || footer->text().isEmpty());
        else
            EXPECT_EQ(
                footer ? footer->text() : QString(),
                "This desktop does not tell apps which app is in front, so this rule cannot hold here.");
        p.pane.editor()->reject();
        // The pane may let go of a rejected editor only in a later event, and the next pass opens
        // a new one.
        test::waitUntil([&] { return p.pane.editor() == nullptr; });
    }
}

TEST(RulesSettingsPaneTest, TheSwitchWritesTheStoreAndTheRowTurnsOff) {
    Pane p;
    // The second rule shows that the switch changes its own rule and leaves the neighbour as it
    // was.
    p.f.settings->setRules({p.f.displayRule(), appRule(true)});
    p.pane.rows()[0]->enabledSwitch()->click();
    QApplication::processEvents();
    EXPECT_FALSE(p.f.settings->rules()[0].isEnabled);
    EXPECT_FALSE(p.persisted()[0].isEnabled);
    EXPECT_TRUE(p.persisted()[1].isEnabled);
    EXPECT_EQ(p.pane.rows()[0]->statusDot()->status(), RuleStatus::disabled);
    EXPECT_TRUE(p.pane.rows()[0]->statusLabel()->text().startsWith("Off \u00B7 "));
}

TEST(RulesSettingsPaneTest, AddingStoresNothingUntilTheEditorConfirmsThenAppends) {
    Pane p;
    p.f.settings->setRules({appRule(true)});
    p.pane.addRule(Rule::Kind::cpu);
    ASSERT_TRUE(p.pane.draft());
    EXPECT_TRUE(p.pane.draft()->isNew);
    ASSERT_NE(p.pane.editor(), nullptr);
    EXPECT_EQ(p.pane.editor()->rule().cpuThreshold, 40);
    EXPECT_EQ(p.pane.editor()->deleteButton(), nullptr);
    p.pane.editor()->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(p.pane.draft());
    EXPECT_EQ(p.f.settings->rules().size(), 1);

    p.pane.addRule(Rule::Kind::network);
    // Read before confirming, because the draft is gone afterwards; the stored rule must carry
    // this same id.
    const QUuid id = p.pane.draft()->rule.id;
    EXPECT_NE(id, p.f.settings->rules()[0].id);
    p.pane.editor()->confirmButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(p.pane.draft());
    ASSERT_EQ(p.persisted().size(), 2);
    // Index 1 shows that the new rule went behind the existing one and not in front of it.
    EXPECT_EQ(p.persisted()[1].id, id);
    EXPECT_EQ(p.persisted()[1].kind, Rule::Kind::network);
    EXPECT_EQ(p.pane.rows().size(), 2);
}

TEST(RulesSettingsPaneTest, EditingSavesInPlaceAndDeleteRemovesAtOnce) {
    Pane p;
    // The edited rule is in the middle on purpose: a save that removed it and appended it again
    // would put it at index 2, not 1.
    const Rule a = appRule(true), b(Rule::Kind::powerAdapter), c(Rule::Kind::schedule);
    p.f.settings->setRules({a, b, c});
    p.pane.rows()[1]->editButton()->click();
    ASSERT_TRUE(p.pane.draft());
    EXPECT_FALSE(p.pane.draft()->isNew);
    RuleEditorDialog* editor = p.pane.editor();
    EXPECT_EQ(editor->confirmButton()->text(), "Save");
    editor->modePicker()->setCurrentIndex(1);
    editor->confirmButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(p.persisted().size(), 3);
    EXPECT_EQ(p.persisted()[1].id, b.id);
    EXPECT_EQ(p.persisted()[1].mode, PowerSession::Mode::system);

    p.pane.edit(p.f.settings->rules()[2]);
    p.pane.editor()->deleteButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(p.f.settings->rules().size(), 2);

    // Rules a and b are left here, so deleting the first row must leave b alone in the store.
    p.pane.rows()[0]->runContextAction("Delete");
    QApplication::processEvents();
    ASSERT_EQ(p.persisted().size(), 1);
    EXPECT_EQ(p.persisted()[0].id, b.id);
}

TEST(RulesSettingsPaneTest, SaveAndRemoveAlwaysStoreAndAnnounce) {
    Pane p;
    const Rule a = appRule(true);
    p.f.settings->setRules({a});
    // The setRules call above may have been counted, so only what follows is measured.
    p.stores = 0;
    // An id that matches nothing still stores once, and so does the unchanged save below, which
    // brings the count from 1 to 2.
    p.pane.remove(QUuid::createUuid()); // no rule has it
    EXPECT_EQ(p.stores, 1);
    p.pane.save(a); // nothing differs
    EXPECT_EQ(p.stores, 2);
    // Saving a rule that was removed meanwhile appends it again.
    p.pane.edit(a);
    p.pane.remove(a.id);
    // Nothing was edited, and click() does nothing on a disabled button, so the button is enabled
    // by hand to reach the save.
    p.pane.editor()->confirmButton()->setEnabled(true);
    p.pane.editor()->confirmButton()->click();
    EXPECT_EQ(p.f.settings->rules(), QList<Rule>{a});
    // Removing drops every rule with the id.
    Rule twin = a;
    twin.mode = PowerSession::Mode::system;
    // The twin shares the id of a but not its mode, and another rule stands between them. Removing
    // only the first match would leave two rules, cpu and twin.
    p.f.settings->setRules({a, Rule(Rule::Kind::cpu), twin});
    p.pane.remove(a.id);
    ASSERT_EQ(p.f.settings->rules().size(), 1);
    EXPECT_EQ(p.f.settings->rules()[0].kind, Rule::Kind::cpu);
}

TEST(RulesSettingsPaneTest, TheListAnimationFollowsReduceMotion) {
    // The argument says whether motion is reduced: true gives a short ease with a fixed duration,
    // false a spring described by its response and damping.
    const Animation quick = RulesSettingsPane::listAnimation(true);
    EXPECT_EQ(quick.curve, Animation::Curve::easeInOut);
    EXPECT_DOUBLE_EQ(quick.duration, 0.12);
    const Animation spring = RulesSettingsPane::listAnimation(false);
    EXPECT_EQ(spring.curve, Animation::Curve::spring);
    EXPECT_DOUBLE_EQ(spring.response, 0.32);
    EXPECT_DOUBLE_EQ(spring.dampingFraction, 0.86);
}

// A toggle or a deletion rebuilds the rows; the keyboard stays on the same control of the same rule, or
// moves to the rule that took the deleted one's place.
TEST(RulesSettingsPaneTest, TheKeyboardStaysOnItsRowThroughTogglesAndDeletions) {
    Pane p;
    p.f.settings->setRules(
        {Rule(Rule::Kind::cpu), Rule(Rule::Kind::network), Rule(Rule::Kind::powerAdapter)});
    p.pane.activateWindow();
    // hasFocus is true only in the active window, so the focus checks mean nothing until the
    // window system has activated the pane.
    ASSERT_TRUE(test::waitUntil([&] { return p.pane.isActiveWindow(); }, 3000));
    const QUuid second = p.pane.rows()[1]->rule().id;
    // click() does not move the focus by itself, so the switch is given it first.
    p.pane.rows()[1]->enabledSwitch()->setFocus(Qt::TabFocusReason);
    p.pane.rows()[1]->enabledSwitch()->click();
    ASSERT_FALSE(p.f.settings->rules()[1].isEnabled);
    EXPECT_EQ(p.pane.rows()[1]->rule().id, second);
    EXPECT_TRUE(p.pane.rows()[1]->enabledSwitch()->hasFocus());

    p.pane.rows()[1]->editButton()->setFocus(Qt::TabFocusReason);
    // With three rules, deleting index 1 moves the third up to index 1, and its edit button must
    // take over the focus.
    p.pane.deleteRow(p.pane.rows()[1]->rule());
    ASSERT_EQ(p.pane.rows().size(), 2);
    EXPECT_TRUE(p.pane.rows()[1]->editButton()->hasFocus()) << "the next rule's Edit…";
}
