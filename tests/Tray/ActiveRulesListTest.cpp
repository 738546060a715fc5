// SPDX-License-Identifier: MIT
#include "Tray/ActiveRulesList.h"
#include "Blocks/StatusDot.h"
#include "Style/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

// Covers the rule list in two stages and then the dot that shows a rule's status. The static
// content() turns rules, a status function and a row limit into plain data, which the first two
// tests check without a widget; the third feeds such data to a view and follows its labels, button
// and height. The dot is checked as values from look() and as pixels from paint(). The tests share
// no state beyond the two stateless helpers, and PrintTo makes googletest show a QString as
// readable text when a check fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// Enabled rules come first: rules(4, 2) gives indexes 0 to 3 enabled and 4 to 5 disabled. All have
// the same kind, so tests tell them apart by id.
QList<Rule> rules(int enabled, int disabled = 0) {
    QList<Rule> list;
    for (int i = 0; i < enabled + disabled; ++i) {
        Rule r(Rule::Kind::powerAdapter);
        r.isEnabled = i < enabled;
        list.append(r);
    }
    return list;
}

// Reports active even for a disabled rule, so a row missing from the content was dropped because
// of isEnabled, not its status.
RuleStatus allActive(const Rule&) {
    return RuleStatus::active;
}

} // namespace

TEST(ActiveRulesList, WhichRulesAreListed) {
    // The count of further rules covers enabled ones only: rules(4, 2) with limit 4 leaves 0, not
    // 2. The button's words depend on whether a rule is enabled, not on whether a row fits, so
    // limit 0 still gives "Edit".
    struct Case {
        const char* name;
        QList<Rule> rules;
        int limit;
        int rows;
        int more;
        const char* button;
        const char* spoken;
    } cases[] = {
        {"no rules", {}, 4, 0, 0, "Set Up", "Set Up Rules"},
        {"all disabled", rules(0, 3), 4, 0, 0, "Set Up", "Set Up Rules"},
        {"exactly the limit", rules(4, 2), 4, 4, 0, "Edit", "Edit Rules"},
        {"seven with limit 4", rules(7), 4, 4, 3, "Edit", "Edit Rules"},
        {"limit 0", rules(2), 0, 0, 2, "Edit", "Edit Rules"},
        {"negative limit counts as 0", rules(2), -3, 0, 2, "Edit", "Edit Rules"},
    };
    for (const Case& c : cases) {
        const auto content = ActiveRulesList::content(c.rules, allActive, c.limit);
        EXPECT_EQ(content.rows.size(), c.rows) << c.name;
        EXPECT_EQ(content.moreCount, c.more) << c.name;
        EXPECT_EQ(content.buttonText(), c.button) << c.name;
        EXPECT_EQ(content.buttonSpokenLabel(), c.spoken) << c.name;
        // The text tests false when nothing was left out, so there is no "0 more".
        if (c.more > 0)
            EXPECT_EQ(content.moreText(), QString("%1 more").arg(c.more)) << c.name;
        else
            EXPECT_FALSE(content.moreText()) << c.name;
    }
}

TEST(ActiveRulesList, RowsKeepStoredOrderAndSkipDisabledRules) {
    QList<Rule> list = rules(5);
    // With index 1 off, the enabled rules are 0, 2, 3 and 4; limit 3 lists 0, 2 and 3 and leaves
    // one over.
    list[1].isEnabled = false;
    list[2].kind = Rule::Kind::externalDisplay;
    const auto content = ActiveRulesList::content(
        list, [&](const Rule& r) { return r.id == list[3].id ? RuleStatus::paused : RuleStatus::waiting; },
        3);
    ASSERT_EQ(content.rows.size(), 3);
    EXPECT_EQ(content.rows[0].id, list[0].id);
    EXPECT_EQ(content.rows[1].id, list[2].id);
    EXPECT_EQ(content.rows[1].title, list[2].title());
    EXPECT_EQ(content.rows[2].id, list[3].id);
    EXPECT_EQ(content.rows[2].status, RuleStatus::paused);
    EXPECT_EQ(content.rows[0].status, RuleStatus::waiting);
    // The motion key holds every enabled rule, shown or not.
    EXPECT_EQ(content.enabledIDs, (QList<QUuid>{list[0].id, list[2].id, list[3].id, list[4].id}));
    EXPECT_EQ(content.moreCount, 1);
}

TEST(ActiveRulesList, ViewShowsSentenceOrRows) {
    // Declared before the view, so the counter outlives the connection that captures it by
    // reference.
    int opened = 0;
    ActiveRulesList view;
    QObject::connect(&view, &ActiveRulesList::openRulesRequested, &view, [&] { ++opened; });
    view.resize(288, 100);
    view.setContent(ActiveRulesList::content({}, allActive, 4));
    auto* sentence = view.findChild<QLabel*>("emptySentence");
    ASSERT_TRUE(sentence);
    EXPECT_EQ(sentence->text(),
              "Keep your computer awake automatically, for example while an app is running.");
    EXPECT_TRUE(sentence->wordWrap());
    EXPECT_EQ(view.openRulesButton()->text(), "Set Up");
    EXPECT_EQ(view.openRulesButton()->accessibleName(), "Set Up Rules");
    view.openRulesButton()->click();
    EXPECT_EQ(opened, 1);

    // Measured while the sentence is still shown, because the next setContent replaces it.
    const int emptyHeight = view.heightForWidth(288);
    view.setContent(ActiveRulesList::content(rules(7), allActive, 4));
    // No events run in between, so the old label must stop being a child within setContent itself;
    // deleteLater alone would leave it findable here.
    EXPECT_FALSE(view.findChild<QLabel*>("emptySentence"));
    auto* more = view.findChild<QLabel*>("moreLine");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text(), "3 more");
    EXPECT_EQ(view.openRulesButton()->text(), "Edit");
    EXPECT_GT(view.heightForWidth(288), emptyHeight);
}

TEST(StatusDot, WordsAndLooks) {
    // Off and Waiting look identical and differ only in their word; Active and Paused share the
    // accent and differ in the fill.
    struct Case {
        RuleStatus status;
        const char* word;
        QColor colour;
        bool filled;
    } cases[] = {
        {RuleStatus::disabled, "Off", Theme::withOpacity(Theme::secondary(Appearance::light), 0.45), true},
        {RuleStatus::waiting, "Waiting", Theme::withOpacity(Theme::secondary(Appearance::light), 0.45), true},
        {RuleStatus::active, "Active", Theme::accent(Appearance::light), true},
        {RuleStatus::paused, "Paused", Theme::accent(Appearance::light), false},
        {RuleStatus::blocked, "Battery guard", Theme::danger(Appearance::light), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusWord(c.status), c.word);
        const auto look = StatusDot::look(c.status, Appearance::light);
        EXPECT_EQ(look.colour, c.colour) << c.word;
        EXPECT_EQ(look.isFilled, c.filled) << c.word;
        StatusDot dot(c.status);
        EXPECT_EQ(dot.size(), QSize(7, 7));
        EXPECT_EQ(dot.accessibleName(), c.word);
    }
    EXPECT_EQ(StatusDot::look(RuleStatus::paused, Appearance::light).ringWidth, 1.5);
}

TEST(StatusDot, PausedRingIsHollowAndInside) {
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; starting from transparent makes alpha 0 mean "not
    // painted".
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.scale(4, 4); // 7 points at four pixels each
        StatusDot::paint(p, QRectF(0, 0, 7, 7), RuleStatus::paused, Appearance::light);
    }
    EXPECT_EQ(image.pixelColor(14, 14).alpha(), 0);  // the middle is empty
    // The 1.5-point ring is 6 pixels thick at this scale, so row 2 falls within it, while the
    // centre lies 14 pixels from the edge.
    EXPECT_GT(image.pixelColor(14, 2).alpha(), 200); // the ring near the top edge
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);    // nothing outside the circle
}
