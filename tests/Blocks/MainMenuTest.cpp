// SPDX-License-Identifier: MIT
#include "Blocks/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <memory>

namespace {
// What a test compares of one menu entry; a separator becomes a row of its own, titled "-".
struct Row {
    QString title;
    QKeySequence keys;
};
std::vector<Row> rows(QMenu* menu) {
    std::vector<Row> out;
    // Separators keep their place, so a row's index is also the index of the action in the menu.
    for (QAction* a : menu->actions())
        out.push_back({a->isSeparator() ? QStringLiteral("-") : a->text(), a->shortcut()});
    return out;
}
} // namespace

TEST(MainMenuTest, ThreeMenusWithTheirItemsAndControlShortcuts) {
    int about = 0, settings = 0, quit = 0;
    std::unique_ptr<QMenuBar> bar(MainMenu::make({[&] { ++about; }, [&] { ++settings; }, [&] { ++quit; }}));
    // Direct children only, so a submenu inside a menu would not be counted as a menu of the bar.
    const auto menus = bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->title(), "Vellmora");
    EXPECT_EQ(menus[1]->title(), "Edit");
    EXPECT_EQ(menus[2]->title(), "Window");

    const auto app = rows(menus[0]);
    // The three items stand at 0, 2 and 4, the same indexes that are triggered at the end.
    ASSERT_EQ(app.size(), 5u);
    EXPECT_EQ(app[0].title, "About Vellmora");
    EXPECT_TRUE(app[0].keys.isEmpty());
    EXPECT_EQ(app[2].title, QString::fromUtf8("Settings\u2026"));
    EXPECT_EQ(app[2].keys, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(app[4].title, "Quit Vellmora");
    EXPECT_EQ(app[4].keys, QKeySequence(Qt::CTRL | Qt::Key_Q));

    const auto edit = rows(menus[1]);
    const std::vector<QString> editTitles{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"};
    ASSERT_EQ(edit.size(), editTitles.size());
    for (size_t i = 0; i < edit.size(); ++i)
        EXPECT_EQ(edit[i].title, editTitles[i]);
    EXPECT_EQ(edit[1].keys, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    const auto window = rows(menus[2]);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window[0].keys, QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(window[1].keys, QKeySequence(Qt::CTRL | Qt::Key_M));

    menus[0]->actions()[0]->trigger();
    menus[0]->actions()[2]->trigger();
    menus[0]->actions()[4]->trigger();
    EXPECT_EQ(about + settings + quit, 3);
}

TEST(MainMenuTest, MissingWindowsLeaveTheirItemsDisabledAndEditReachesTheFocusedField) {
    // Two empty functions stand for windows that do not exist; quit gets a callable that does
    // nothing, which is enough to keep its item enabled.
    std::unique_ptr<QMenuBar> bar(MainMenu::make({{}, {}, [] {}}));
    const auto menus = bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_FALSE(menus[0]->actions()[0]->isEnabled());
    EXPECT_FALSE(menus[0]->actions()[2]->isEnabled());
    EXPECT_TRUE(menus[0]->actions()[4]->isEnabled());

    QLineEdit field;
    field.setText("owl");
    // A widget takes the focus only in a shown, active window, and the activation arrives as an
    // event, so the loop must run once before the check.
    field.show();
    field.activateWindow();
    field.setFocus();
    QApplication::processEvents();
    // Select All acts on the focused field; stopping here names the real cause instead of leaving
    // an empty selection to explain.
    if (QApplication::focusWidget() != &field) GTEST_FAIL() << "no focus on the offscreen field";
    // Index 6 counts the separator: Undo 0, Redo 1, separator 2, Cut 3, Copy 4, Paste 5.
    menus[1]->actions()[6]->trigger(); // Select All
    EXPECT_EQ(field.selectedText(), "owl");
}
