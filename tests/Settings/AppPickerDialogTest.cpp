// SPDX-License-Identifier: MIT
#include "Settings/AppPickerDialog.h"

#include "Blocks/PaneLabel.h"
#include "Settings/EmptyState.h"
#include "Settings/PanelHeader.h"
#include "Style/PrimaryActionButton.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Delivers a key the way the window system does: shortcuts first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// Defined before sources, which is built from it: within one file, globals are initialised in the
// order they are written.
const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};
// The stored name differs from the scanned one, "Shared From Home", so a test can tell whether a
// row came from the chosen list or from the scan.
const AppRef shared{"org.example.Shared", "Shared (as stored)"};
// No fixture the scan reads has this id, so its row exists only as long as the app is chosen.
const AppRef gone{"org.example.Uninstalled", "Gone Editor"};

// Marks a checked row with "*", so that one comparison covers the names, their order and what is
// chosen.
QStringList rowNames(const AppPickerDialog& dialog) {
    QStringList out;
    for (QAbstractButton* row : dialog.rowButtons())
        out << row->text() + (row->isChecked() ? "*" : "");
    return out;
}

// Searches only the rows now shown and returns null when the name is filtered out or gone. Tests
// that click the result at once must name a row that is present.
QAbstractButton* row(const AppPickerDialog& dialog, const QString& name) {
    for (QAbstractButton* r : dialog.rowButtons())
        if (r->text() == name) return r;
    return nullptr;
}

// A dialog over the fixture folders together with a record of what it hands back. The connection
// captures this, so a Picker has to stay where it was built.
struct Picker {
    explicit Picker(QList<AppRef> chosen) : dialog(chosen, nullptr, sources) {
        QObject::connect(&dialog, &AppPickerDialog::appsChosen, &dialog,
                         [this](const QList<AppRef>& l) { handed.append(l); });
    }
    void showAndLoad() {
        dialog.show();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on with a dialog that is still loading.
        ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }, 5000));
        // Gives events still pending after the scan their turn before a test reads the rows.
        QApplication::processEvents();
    }
    // One entry for each time the signal is sent, so an empty list handed back (size 1) differs
    // from nothing handed back (size 0). Declared before the dialog, it is also destroyed after
    // it.
    QList<QList<AppRef>> handed;
    AppPickerDialog dialog;
};

} // namespace

// Works on the static functions alone, with no dialog and no scan. Notes is matched by id, so its
// old stored name never shows; "Big SAFE" is not in the scan and follows it.
TEST(AppPickerDialogTest, VisibleAppsAreTheScanThenTheChosenItMissedFilteredByName) {
    // "org.saf.Tool" holds "saf" in its id but not in its name, which shows that the search reads
    // names only.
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
        for (const AppRef& app : AppPickerDialog::visibleApps(apps, chosen, QString::fromUtf8(c.query)))
            names << app.name;
        EXPECT_EQ(names, c.names) << c.query;
    }
    EXPECT_EQ(AppPickerDialog::subtitle(0), "None selected");
    EXPECT_EQ(AppPickerDialog::subtitle(1), "1 selected");
    EXPECT_EQ(AppPickerDialog::subtitle(12), "12 selected");
}

TEST(AppPickerDialogTest, ShowsTheChosenAppsWhileScanningThenPlacesThemAmongTheScanned) {
    Picker p({shared, gone});
    // Loading is already under way before the dialog is shown, and until it ends the rows are the
    // chosen apps under their stored names.
    EXPECT_TRUE(p.dialog.isLoading());
    EXPECT_EQ(rowNames(p.dialog), (QStringList{"Shared (as stored)*", "Gone Editor*"}));
    p.dialog.show();
    EXPECT_TRUE(p.dialog.progressIndicator()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return !p.dialog.isLoading(); }, 5000));
    EXPECT_FALSE(p.dialog.progressIndicator()->isVisible());
    // The order ignores case and reads digits as numbers: a plain comparison would put "App 10"
    // before "App 9" and "app 1" after "Try Shell". "Gone Editor" is not sorted in, but follows
    // the scanned apps.
    EXPECT_EQ(rowNames(p.dialog),
              (QStringList{"app 1", "App 9", "App 10", "Bad Lines", "Image Viewer", "Okular", "Only GNOME",
                           "Probe", "Shared From Home*", "Try Shell", "Gone Editor*"}));
    EXPECT_EQ(p.dialog.header()->subtitleLabel()->text(), "2 selected");
}

TEST(AppPickerDialogTest, RowsToggleAndDoneHandsBackTheChosenListInOrder) {
    Picker p({shared, gone});
    p.showAndLoad();
    // Okular joins the end of the chosen list, after the shared app, though its row stands above
    // that one.
    row(p.dialog, "Okular")->click();
    row(p.dialog, "Gone Editor")->click(); // an app no longer installed can be unchosen
    QApplication::processEvents();
    EXPECT_EQ(p.dialog.chosen(), (QList<AppRef>{shared, {"kde-okular", "Okular"}}));
    // With the app neither scanned nor chosen, nothing gives it a row any more.
    EXPECT_EQ(row(p.dialog, "Gone Editor"), nullptr);
    EXPECT_EQ(p.dialog.header()->subtitleLabel()->text(), "2 selected");
    // Clicks change only the dialog's own list; the caller hears nothing until Done.
    EXPECT_TRUE(p.handed.isEmpty());
    p.dialog.confirmButton()->click();
    ASSERT_EQ(p.handed.size(), 1);
    EXPECT_EQ(p.handed.first(), (QList<AppRef>{shared, {"kde-okular", "Okular"}}));
    EXPECT_EQ(p.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(p.dialog.isVisible());
}

// Clearing the choice is a valid answer: Done stays enabled and the signal carries an empty list,
// which the caller can tell from a cancel.
TEST(AppPickerDialogTest, DoneWithNothingChosenHandsBackAnEmptyList) {
    Picker p({shared});
    p.showAndLoad();
    row(p.dialog, "Shared From Home")->click();
    EXPECT_TRUE(p.dialog.confirmButton()->isEnabled());
    EXPECT_EQ(p.dialog.header()->subtitleLabel()->text(), "None selected");
    p.dialog.confirmButton()->click();
    ASSERT_EQ(p.handed.size(), 1);
    EXPECT_TRUE(p.handed.first().isEmpty());
}

TEST(AppPickerDialogTest, CancelAndEscapeHandNothingBack) {
    for (bool escape : {false, true}) {
        Picker p({shared});
        p.showAndLoad();
        // Makes a change first, so that there is something for the cancel to drop.
        row(p.dialog, "Okular")->click();
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the dialog, so this case needs neither an active window nor the
            // focus.
            QApplication::sendEvent(&p.dialog, &key);
        } else {
            p.dialog.cancelButton()->click();
        }
        EXPECT_TRUE(p.handed.isEmpty()) << escape;
        EXPECT_EQ(p.dialog.result(), QDialog::Rejected) << escape;
        EXPECT_FALSE(p.dialog.isVisible()) << escape;
    }
}

TEST(AppPickerDialogTest, ReturnAndEscapeAreTheDialogsKeys) {
    Picker p({});
    int returnKeys = 0;
    for (QShortcut* s : p.dialog.findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_Return) || s->key() == QKeySequence(Qt::Key_Enter)) ++returnKeys;
    // Return and the keypad's Enter are separate keys in Qt, so each has its own shortcut.
    EXPECT_EQ(returnKeys, 2);
    EXPECT_EQ(p.dialog.confirmButton()->text(), "Done");
    // Return belongs to "Done" also while "Cancel" has the focus.
    p.dialog.show();
    // Qt matches a window's shortcuts only while that window is active, so the test waits for this
    // before it sends the key.
    p.dialog.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return p.dialog.isActiveWindow(); }, 5000));
    p.dialog.cancelButton()->setFocus();
    // QApplication::sendEvent would give the key directly to Cancel and pass the shortcuts by,
    // which would not show who owns Return.
    ASSERT_TRUE(qt_sendShortcutOverrideEvent(p.dialog.cancelButton(), 0, Qt::Key_Return, Qt::NoModifier, "\r",
                                             false, 1));
    EXPECT_EQ(p.handed.size(), 1);
    EXPECT_EQ(p.dialog.result(), QDialog::Accepted);
}

TEST(AppPickerDialogTest, OtherAppAddsNewApplicationEntriesOnceAtTheEnd) {
    Picker p({shared});
    p.showAndLoad();
    // Stands in for the file panel so that no real one opens. Of the four paths, one is new, one
    // has an id already chosen, one is not an application and one repeats the first, so the list
    // grows from one app to two.
    p.dialog.openPanel = [](QWidget*) {
        return QStringList{root + "/extra/org.example.Outside.desktop",
                           root + "/home/org.example.Shared.desktop", root + "/extra/not-an-app.desktop",
                           root + "/extra/org.example.Outside.desktop"};
    };
    p.dialog.chooseOtherApps();
    EXPECT_EQ(p.dialog.chosen(), (QList<AppRef>{shared, {"org.example.Outside", "Outside"}}));
    EXPECT_EQ(rowNames(p.dialog).last(), "Outside*");
    // The added app goes into the chosen list and not into the scanned one, which is why its row
    // stands at the end.
    EXPECT_FALSE(AppPickerDialog::contains(p.dialog.apps(), "org.example.Outside"));

    p.dialog.openPanel = [](QWidget*) { return QStringList{}; }; // the panel was cancelled
    p.dialog.chooseOtherApps();
    EXPECT_EQ(p.dialog.chosen().size(), 2);
}

TEST(AppPickerDialogTest, VellmorasOwnEntryIsNeitherListedNorAdded) {
    // The entry the package installs, in the user's folder before the fixtures' folders.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The copy keeps the installed file name, from which the entry gets its id.
    const QString own = home.filePath("org.vellmora.Vellmora.desktop");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELLMORA_BINARY_DIR "/data/org.vellmora.Vellmora.desktop"), own));
    AppPickerDialog dialog({}, nullptr, {{home.path(), root + "/home", root + "/system"}, {"GNOME"}, {}});
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }, 5000));
    QApplication::processEvents();
    // The same rows as with the fixture folders alone, so the extra folder adds nothing.
    EXPECT_EQ(rowNames(dialog),
              (QStringList{"app 1", "App 9", "App 10", "Bad Lines", "Image Viewer", "Okular", "Only GNOME",
                           "Probe", "Shared From Home", "Try Shell"}));
    EXPECT_FALSE(AppPickerDialog::contains(dialog.apps(), "org.vellmora.Vellmora"));

    // Picked by its file through Other App…, from the user's folder or from anywhere else.
    dialog.openPanel = [&](QWidget*) {
        // Two paths to the same entry: one in a scanned folder, one outside them all.
        return QStringList{own, QStringLiteral(VELLMORA_BINARY_DIR "/data/org.vellmora.Vellmora.desktop")};
    };
    dialog.chooseOtherApps();
    EXPECT_TRUE(dialog.chosen().isEmpty());
    EXPECT_FALSE(rowNames(dialog).contains("Vellmora*"));
}

TEST(AppPickerDialogTest, ASearchWithoutMatchesShowsTheEmptyState) {
    Picker p({});
    p.showAndLoad();
    EXPECT_FALSE(p.dialog.emptyState()->isVisible());
    // Matches "Shared From Home" in spite of the case; with nothing chosen the row has no mark.
    p.dialog.searchField()->setText("shared");
    EXPECT_EQ(rowNames(p.dialog), QStringList{"Shared From Home"});
    // The start of the shared app's id, yet no name contains it, so the list is empty.
    p.dialog.searchField()->setText("org.example");
    EXPECT_TRUE(p.dialog.rowButtons().isEmpty());
    EXPECT_TRUE(p.dialog.emptyState()->isVisible());
    EXPECT_EQ(p.dialog.emptyState()->titleLabel()->text(), "No apps found");
    EXPECT_EQ(p.dialog.emptyState()->messageLabel()->text(), "Try another name.");
}

// A keystroke or a click changes the rows it concerns and keeps the rest: no row is made again.
TEST(AppPickerDialogTest, SearchAndClicksKeepTheRows) {
    Picker p({shared});
    p.showAndLoad();
    // Keeps the button pointers, since equal names could not show that a row had been kept.
    const QList<QAbstractButton*> before = p.dialog.rowButtons();
    // More than one row is needed, or the search below would have nothing to hide.
    ASSERT_GT(before.size(), 2);
    p.dialog.searchField()->setText("okular");
    ASSERT_EQ(rowNames(p.dialog), QStringList{"Okular"});
    EXPECT_TRUE(before.contains(p.dialog.rowButtons().first()));
    row(p.dialog, "Okular")->click();
    p.dialog.searchField()->setText("");
    QApplication::processEvents();
    // Compares pointers and order at once: the hidden rows come back as the same buttons, and
    // choosing Okular has not moved it.
    EXPECT_EQ(p.dialog.rowButtons(), before);
    EXPECT_TRUE(row(p.dialog, "Okular")->isChecked());
}

// By keyboard alone: Tab runs from the search field through the rows to "Other App…", the arrows move
// between rows, and Space chooses a row and leaves the keyboard on it.
TEST(AppPickerDialogTest, TheRowsAreReachedAndChosenByKeyboard) {
    Picker p({shared, gone});
    p.showAndLoad();
    // Focus is only reported in an active window, so the hasFocus checks below depend on this.
    p.dialog.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return p.dialog.isActiveWindow(); }, 3000));
    const QList<QAbstractButton*> rows = p.dialog.rowButtons();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(p.dialog.searchField()->nextInFocusChain(), rows.first());
    // Checks each row against the one after it; the last row's successor is the button checked
    // below.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        EXPECT_EQ(rows[i]->nextInFocusChain(), rows[i + 1]) << i;
    const auto* next = qobject_cast<QPushButton*>(rows.last()->nextInFocusChain());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), QStringLiteral("Other App\u2026"));

    rows.first()->setFocus(Qt::TabFocusReason);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(rows.first(), &down);
    ASSERT_TRUE(rows[1]->hasFocus());
    // Name and state are noted before the key press, because the row is then looked up by name and
    // must only differ from what it was.
    const QString name = rows[1]->text();
    const bool wasChosen = rows[1]->isChecked();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // A Qt button goes down on the press of Space and clicks on its release, so both events are
    // needed.
    QApplication::sendEvent(rows[1], &press);
    QApplication::sendEvent(rows[1], &release);
    // The row is tested for null first, as it may be missing while the list is being updated.
    ASSERT_TRUE(test::waitUntil(
        [&] { return row(p.dialog, name) && row(p.dialog, name)->isChecked() != wasChosen; }));
    EXPECT_TRUE(row(p.dialog, name)->hasFocus()) << "the keyboard stays on the row";
    EXPECT_FALSE(p.dialog.searchField()->hasFocus());
}
