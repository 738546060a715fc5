// SPDX-License-Identifier: MIT
#include "Blocks/PaneLabel.h"
#include "Settings/EmptyState.h"
#include "Settings/PanelHeader.h"
#include "Settings/SettingsSection.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

namespace {
const QString longText = QStringLiteral(
    "A long explanation that keeps going well past the width of the pane, so that it has to wrap onto "
    "several lines, and every one of those lines must stay visible without any of them cut off at all.");

// The label's laid-out height at the width its parent gives it, against the height of one line.
int linesShown(QLabel* label) {
    const int oneLine = QFontMetrics(label->font()).lineSpacing();
    return label->height() / oneLine;
}
} // namespace

TEST(SettingsSection, showsOnlyItsRowsWithoutTitleAndFooter) {
    SettingsSection section(std::nullopt, std::nullopt);
    section.addRow(QStringLiteral("Show time"), new QCheckBox);
    section.addRow(new QLabel(QStringLiteral("second")));
    EXPECT_EQ(section.titleLabel(), nullptr);
    EXPECT_EQ(section.footerLabel(), nullptr);
    EXPECT_EQ(section.rowCount(), 2);
    EXPECT_EQ(section.layout()->count(), 1); // the card alone
}

TEST(SettingsSection, showsTitleAndWrapsTheWholeFooter) {
    SettingsSection section(QStringLiteral("Menu Bar"), longText);
    section.addRow(QStringLiteral("Show time"), new QCheckBox);
    section.resize(300, section.heightForWidth(300) > 0 ? section.heightForWidth(300) : 400);
    section.show();
    section.resize(300, section.sizeHint().height());
    ASSERT_NE(section.titleLabel(), nullptr);
    EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("Menu Bar"));
    ASSERT_NE(section.footerLabel(), nullptr);
    EXPECT_EQ(section.footerLabel()->text(), longText);
    EXPECT_TRUE(section.footerLabel()->isSecondary());
    EXPECT_GE(linesShown(section.footerLabel()), 3);
    EXPECT_GE(section.footerLabel()->height(),
              section.footerLabel()->heightForWidth(section.footerLabel()->width()));
}

TEST(EmptyState, showsItsTextsVerbatimAndWrapsTheMessage) {
    EmptyState state(QStringLiteral("bolt-automatic"), QStringLiteral("No Rules Yet"), longText);
    state.resize(280, state.heightForWidth(280) > 0 ? state.heightForWidth(280) : 400);
    state.show();
    state.resize(280, state.sizeHint().height());
    EXPECT_EQ(state.titleLabel()->text(), QStringLiteral("No Rules Yet"));
    EXPECT_EQ(state.messageLabel()->text(), longText);
    EXPECT_TRUE(state.messageLabel()->alignment() & Qt::AlignHCenter);
    EXPECT_GE(linesShown(state.messageLabel()), 3);
    EXPECT_EQ(state.accessibleName(), QStringLiteral("No Rules Yet"));
    EXPECT_EQ(state.accessibleDescription(), longText);
}

TEST(PanelHeader, isOneHeadingWithOrWithoutSubtitle) {
    struct Case {
        std::optional<QString> subtitle;
        QString spoken;
    };
    const Case cases[] = {{std::nullopt, QStringLiteral("New Rule")},
                          {QStringLiteral("Keeps awake while it holds"),
                           QStringLiteral("New Rule, Keeps awake while it holds")}};
    for (const Case& c : cases) {
        PanelHeader header(QStringLiteral("New Rule"), c.subtitle, new QLabel(QStringLiteral("trail")));
        header.show();
        EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("New Rule"));
        EXPECT_EQ(header.subtitleLabel() != nullptr, c.subtitle.has_value());
        QAccessibleInterface* block = QAccessible::queryAccessibleInterface(header.titleBlock());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->role(), QAccessible::Heading);
        EXPECT_EQ(block->text(QAccessible::Name), c.spoken);
        EXPECT_GT(header.trailing()->x(), header.titleBlock()->geometry().right());
    }
}
