// SPDX-License-Identifier: MIT
#include "Settings/AppPickerSheet.h"

#include "Blocks/PaneLabel.h"
#include "Settings/EmptyState.h"
#include "Settings/PanelHeader.h"
#include "Style/PrimaryActionButton.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <gtest/gtest.h>

// Delivers a key the way the window system does: shortcuts first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// Has to come before sources, whose initialiser reads it.
const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};
// Stored under another name than the scan gives it, so the row's text tells which of the two lists
// it was taken from.
const AppRef shared{"org.example.Shared", "Shared (as stored)"};
// The scan never finds this id, so the app is shown only because it is chosen.
const AppRef gone{"org.example.Uninstalled", "Gone Editor"};

// Puts "*" after a checked row, so a single list shows order and choice together.
QStringList rowNames(const AppPickerSheet& sheet) {
    QStringList out;
    for (QAbstractButton* row : sheet.rowButtons())
        out << row->text() + (row->isChecked() ? "*" : "");
    return out;
}

// Returns the first shown row with this exact text, or null if there is none; callers that click
// the result rely on the row being there.
QAbstractButton* row(const AppPickerSheet& sheet, const QString& name) {
    for (QAbstractButton* r : sheet.rowButtons())
        if (r->text() == name) return r;
    return nullptr;
}

// Holds a sheet over the fixture folders and collects its answers. Its address is captured by the
// connection, so it must not move.
struct Picker {
    explicit Picker(QList<AppRef> chosen) : sheet(chosen, nullptr, sources) {
        QObject::connect(&sheet, &AppPickerSheet::appsChosen, &sheet,
                         [this](const QList<AppRef>& l) { handed.append(l); });
    }
    void showAndLoad() {
        sheet.show();
        // On a timeout only this method returns, and the calling test carries on.
        ASSERT_TRUE(test::waitUntil([&] { return !sheet.isLoading(); }, 5000));
        QApplication::processEvents();
    }
    // Gets one list per signal, so its size tells how often the sheet answered. It stands before
    // the sheet in order to be destroyed after it.
    QList<QList<AppRef>> handed;
    AppPickerSheet sheet;
};

} // namespace

// Needs no sheet, as the functions are static. For the empty query the scan gives three names; the
// chosen Notes is already among them by id, so only "Big SAFE" is added.
TEST(AppPickerSheetTest, VisibleAppsAreTheScanThenTheChosenItMissedFilteredByName) {
    const QList<AppRef> apps{{"org.a.Safari", "Safari"}, {"org.b.Notes", "Notes"}, {"org.saf.Tool", "Tool"}};
    const QList<AppRef> chosen{{"org.b.Notes", "Old Notes Name"}, {"org.c.Gone", "Big SAFE"}};
    struct Case {
        const char* query;
        QStringList names;
    };
    const Case cases[] = {
        {"", {"Safari", "Notes", "Tool", "Big SAFE"}}, // a chosen app the scan found shows once, as scanned
        {"saf", {"Safari", "Big SAFE"}},               // any case; bundle ids are not searched
        {" saf", {"Big SAFE"}},                        // the query is not trimmed
        {"org", {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const AppRef& app : AppPickerSheet::visibleApps(apps, chosen, QString::fromUtf8(c.query)))
            names << app.name;
        EXPECT_EQ(names, c.names) << c.query;
    }
    EXPECT_EQ(AppPickerSheet::subtitle(0), "None selected");
    EXPECT_EQ(AppPickerSheet::subtitle(1), "1 selected");
    EXPECT_EQ(AppPickerSheet::subtitle(12), "12 selected");
}

TEST(AppPickerSheetTest, ShowsTheChosenAppsWhileScanningThenPlacesThemAmongTheScanned) {
    Picker p({shared, gone});
    // The sheet counts as loading from its construction, before it is shown, and lists the chosen
    // apps in their given order.
    EXPECT_TRUE(p.sheet.isLoading());
    EXPECT_EQ(rowNames(p.sheet), (QStringList{"Shared (as stored)*", "Gone Editor*"}));
    p.sheet.show();
    EXPECT_TRUE(p.sheet.progressIndicator()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return !p.sheet.isLoading(); }, 5000));
    EXPECT_FALSE(p.sheet.progressIndicator()->isVisible());
    // Sorted without regard to case and with numbers by value, so 9 comes before 10; the app the
    // scan missed stays last whatever its name.
    EXPECT_EQ(rowNames(p.sheet),
              (QStringList{"app 1", "App 9", "App 10", "Bad Lines", "Image Viewer", "Okular", "Only GNOME",
                           "Probe", "Shared From Home*", "Try Shell", "Gone Editor*"}));
    EXPECT_EQ(p.sheet.header()->subtitleLabel()->text(), "2 selected");
}

TEST(AppPickerSheetTest, RowsToggleAndDoneHandsBackTheChosenListInOrder) {
    Picker p({shared, gone});
    p.showAndLoad();
    // The newly chosen app is appended, so the list handed back follows the order of choosing and
    // not that of the rows.
    row(p.sheet, "Okular")->click();
    row(p.sheet, "Gone Editor")->click(); // an app no longer installed can be unchosen
    QApplication::processEvents();
    EXPECT_EQ(p.sheet.chosen(), (QList<AppRef>{shared, {"kde-okular", "Okular"}}));
    // Once unchosen, an app the scan did not find has no list left to keep it in view.
    EXPECT_EQ(row(p.sheet, "Gone Editor"), nullptr);
    EXPECT_EQ(p.sheet.header()->subtitleLabel()->text(), "2 selected");
    // Nothing is handed over while the choice is still being made.
    EXPECT_TRUE(p.handed.isEmpty());
    p.sheet.confirmButton()->click();
    ASSERT_EQ(p.handed.size(), 1);
    EXPECT_EQ(p.handed.first(), (QList<AppRef>{shared, {"kde-okular", "Okular"}}));
    EXPECT_EQ(p.sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(p.sheet.isVisible());
}

// An empty choice can be confirmed: one answer arrives, and it is an empty list.
TEST(AppPickerSheetTest, DoneWithNothingChosenHandsBackAnEmptyList) {
    Picker p({shared});
    p.showAndLoad();
    row(p.sheet, "Shared From Home")->click();
    EXPECT_TRUE(p.sheet.confirmButton()->isEnabled());
    EXPECT_EQ(p.sheet.header()->subtitleLabel()->text(), "None selected");
    p.sheet.confirmButton()->click();
    ASSERT_EQ(p.handed.size(), 1);
    EXPECT_TRUE(p.handed.first().isEmpty());
}

TEST(AppPickerSheetTest, CancelAndEscapeHandNothingBack) {
    for (bool escape : {false, true}) {
        Picker p({shared});
        p.showAndLoad();
        // Gives the sheet a changed choice, which neither way of cancelling may pass on.
        row(p.sheet, "Okular")->click();
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Goes directly to the sheet, whichever widget has the focus.
            QApplication::sendEvent(&p.sheet, &key);
        } else {
            p.sheet.cancelButton()->click();
        }
        EXPECT_TRUE(p.handed.isEmpty()) << escape;
        EXPECT_EQ(p.sheet.result(), QDialog::Rejected) << escape;
        EXPECT_FALSE(p.sheet.isVisible()) << escape;
    }
}

TEST(AppPickerSheetTest, ReturnAndEscapeAreTheSheetsKeys) {
    Picker p({});
    int returnKeys = 0;
    for (QShortcut* s : p.sheet.findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_Return) || s->key() == QKeySequence(Qt::Key_Enter)) ++returnKeys;
    // One shortcut for Return and one for the keypad's Enter, which Qt treats as different keys.
    EXPECT_EQ(returnKeys, 2);
    EXPECT_EQ(p.sheet.confirmButton()->text(), "Done");
    // Return belongs to "Done" also while "Cancel" has the focus.
    p.sheet.show();
    // Window shortcuts work only in the active window, hence the wait.
    p.sheet.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return p.sheet.isActiveWindow(); }, 5000));
    p.sheet.cancelButton()->setFocus();
    // Takes the route through the shortcuts; an event sent to the button itself would never reach
    // them.
    ASSERT_TRUE(qt_sendShortcutOverrideEvent(p.sheet.cancelButton(), 0, Qt::Key_Return, Qt::NoModifier, "\r",
                                             false, 1));
    EXPECT_EQ(p.handed.size(), 1);
    EXPECT_EQ(p.sheet.result(), QDialog::Accepted);
}

TEST(AppPickerSheetTest, OtherAppAddsNewApplicationEntriesOnceAtTheEnd) {
    Picker p({shared});
    p.showAndLoad();
    // Replaces the file panel with fixed paths: a new app, one already chosen, a file that is no
    // application, and the new app again. Only the first adds a row.
    p.sheet.openPanel = [](QWidget*) {
        return QStringList{root + "/extra/org.example.Outside.desktop",
                           root + "/home/org.example.Shared.desktop", root + "/extra/not-an-app.desktop",
                           root + "/extra/org.example.Outside.desktop"};
    };
    p.sheet.chooseOtherApps();
    EXPECT_EQ(p.sheet.chosen(), (QList<AppRef>{shared, {"org.example.Outside", "Outside"}}));
    EXPECT_EQ(rowNames(p.sheet).last(), "Outside*");
    // Picking a file leaves the scan's result as it was; only the chosen list grows.
    EXPECT_FALSE(AppPickerSheet::contains(p.sheet.apps(), "org.example.Outside"));

    p.sheet.openPanel = [](QWidget*) { return QStringList{}; }; // the panel was cancelled
    p.sheet.chooseOtherApps();
    EXPECT_EQ(p.sheet.chosen().size(), 2);
}

TEST(AppPickerSheetTest, ASearchWithoutMatchesShowsTheEmptyState) {
    Picker p({});
    p.showAndLoad();
    EXPECT_FALSE(p.sheet.emptyState()->isVisible());
    // Lower case still finds the name "Shared From Home".
    p.sheet.searchField()->setText("shared");
    EXPECT_EQ(rowNames(p.sheet), QStringList{"Shared From Home"});
    // Part of an id but of no name, so it matches nothing and the empty state takes over.
    p.sheet.searchField()->setText("org.example");
    EXPECT_TRUE(p.sheet.rowButtons().isEmpty());
    EXPECT_TRUE(p.sheet.emptyState()->isVisible());
    EXPECT_EQ(p.sheet.emptyState()->titleLabel()->text(), "No apps found");
    EXPECT_EQ(p.sheet.emptyState()->messageLabel()->text(), "Try another name.");
}
