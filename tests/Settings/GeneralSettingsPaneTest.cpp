// SPDX-License-Identifier: MIT
#include "Settings/GeneralSettingsPane.h"
#include "Blocks/SwitchToggle.h"

#include "Blocks/KeyCapView.h"
#include "Blocks/PaneLabel.h"
#include "PopoverFixture.h"
#include "Settings/SettingsNavigation.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsView.h"
#include "Settings/ShortcutRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

using popover::Fixture;

namespace {

// The login item as the pane sees it, with every registration change recorded.
struct FakeLoginItem {
    // Starts unregistered, so a plain FakeLoginItem stands for a user who has not chosen to launch
    // at login; a test that needs the other state passes it first in the braces.
    AutostartStatus status = AutostartStatus::notRegistered;
    // One entry for each call of the setter, in order, so a test can check both the value asked
    // for and that a click made exactly one call.
    std::vector<bool> changes;
    // Both callables capture this, so they read and write this very object: it must outlive the
    // pane that holds them and must not be moved meanwhile. The tests declare the fake before the
    // pane, which destroys the pane first. The setter also updates status, so the next read agrees
    // with the change.
    AutostartAccess access() {
        return {[this] { return status; },
                [this](bool on) {
                    changes.push_back(on);
                    status = on ? AutostartStatus::enabled : AutostartStatus::notRegistered;
                }};
    }
};

// Chooses an entry by its title as a user would. A title that is not in the list fails the
// assertion, which returns from this helper alone; the calling test goes on to its own checks.
void pick(QComboBox* picker, const QString& title) {
    const int index = picker->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    picker->setCurrentIndex(index);
    // Qt emits activated only when a user picks an entry, not when code sets the index, so it is
    // emitted here by hand for a pane that listens to it.
    emit picker->activated(index);
}

} // namespace

// Each case acts on one control and then asks the store, by the same predicate, whether the value
// arrived. The second half goes the other way, from the store to the controls.
TEST(GeneralSettingsPane, eachControlWritesTheStoreAndShowsItBack) {
    struct Case {
        const char* name;
        std::function<void(GeneralSettingsPane&)> act;
        // Put to the store before the act, where it must be false, and after it, where it must be
        // true.
        std::function<bool(const SettingsStore&)> stored;
    };
    // The last two cases expect false after a single click, so both settings have to start as
    // true; the check before the act enforces that.
    const Case cases[] = {
        {"until stopped", [](auto& p) { pick(p.defaultDurationPicker(), "Until stopped"); },
         [](const SettingsStore& s) { return s.defaultDuration() == DurationPreset::indefinite; }},
        {"15 minutes", [](auto& p) { pick(p.defaultDurationPicker(), "15 minutes"); },
         [](const SettingsStore& s) { return s.defaultDuration() == DurationPreset::minutes15; }},
        {"display can sleep", [](auto& p) { pick(p.modePicker(), "Display can sleep"); },
         [](const SettingsStore& s) { return s.mode() == PowerSession::Mode::system; }},
        {"open the popover", [](auto& p) { pick(p.leftClickPicker(), "Open the popover"); },
         [](const SettingsStore& s) { return s.leftClickAction() == LeftClickAction::popover; }},
        {"show time", [](auto& p) { p.showTimeSwitch()->click(); },
         [](const SettingsStore& s) { return s.showTimeInPanel() == false; }},
        {"tint icon", [](auto& p) { p.tintIconSwitch()->click(); },
         [](const SettingsStore& s) { return s.tintIconWhenActive() == false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        FakeLoginItem login;
        // Start away from the value the case chooses.
        if (c.stored(*f.settings)) f.settings->setDefaultDuration(DurationPreset::hour1);
        GeneralSettingsPane pane(*f.model, login.access());
        // The line above can move only the default duration. For the cases about other settings
        // this assertion requires that the fixture's starting value already differs, since
        // otherwise the check after the act would prove nothing.
        ASSERT_FALSE(c.stored(*f.settings));
        c.act(pane);
        EXPECT_TRUE(c.stored(*f.settings));
        // The same predicate is put to the live store and then to the one reread() returns, so the
        // value must be found in both.
        EXPECT_TRUE(c.stored(f.reread()));
        // A pane made afresh shows what is stored.
        GeneralSettingsPane again(*f.model, login.access());
        // The pickers are compared by their shown text with the first pane, the switches below
        // with the store, so the new pane has to agree with both.
        EXPECT_EQ(again.defaultDurationPicker()->currentText(), pane.defaultDurationPicker()->currentText());
        EXPECT_EQ(again.modePicker()->currentText(), pane.modePicker()->currentText());
        EXPECT_EQ(again.leftClickPicker()->currentText(), pane.leftClickPicker()->currentText());
        EXPECT_EQ(again.showTimeSwitch()->isChecked(), f.settings->showTimeInPanel());
        EXPECT_EQ(again.tintIconSwitch()->isChecked(), f.settings->tintIconWhenActive());
    }
    // A change made elsewhere reaches the controls.
    Fixture f;
    FakeLoginItem login;
    GeneralSettingsPane pane(*f.model, login.access());
    // Written to the store while the pane already exists. No event loop runs before the checks, so
    // the controls must follow at once.
    f.settings->setDefaultDuration(DurationPreset::hours2);
    f.settings->setShowTimeInPanel(false);
    EXPECT_EQ(pane.defaultDurationPicker()->currentText(), QStringLiteral("2 hours"));
    EXPECT_FALSE(pane.showTimeSwitch()->isChecked());
    const QStringList durations = {"15 minutes", "30 minutes", "1 hour",
                                   "2 hours",    "4 hours",    "Until stopped"};
    // Position counts as well as wording. Qt gives an empty text for an index past the end, so a
    // missing entry fails here too.
    for (int i = 0; i < durations.size(); ++i)
        EXPECT_EQ(pane.defaultDurationPicker()->itemText(i), durations[i]);
}

TEST(GeneralSettingsPane, theThreeSwitchesAreThePaintedSwitch) {
    Fixture f;
    FakeLoginItem login;
    GeneralSettingsPane pane(*f.model, login.access());
    // The table holds the controls as plain QAbstractButton pointers, so the cast in the loop is
    // what proves the concrete class of each.
    const struct {
        QAbstractButton* control;
        const char* spoken;
    } cases[] = {
        {pane.launchAtLoginSwitch(), "Launch at login"},
        {pane.showTimeSwitch(), "Show remaining time next to the icon"},
        {pane.tintIconSwitch(), "Tint the icon while keeping awake"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(dynamic_cast<SwitchToggle*>(c.control), nullptr) << c.spoken;
        EXPECT_EQ(c.control->accessibleName(), QString::fromUtf8(c.spoken));
    }
}

// The two scopes share the fixture but have their own login item and pane: in the first the
// registration takes effect, in the second it does not.
TEST(GeneralSettingsPane, launchAtLoginFollowsTheLoginItem) {
    Fixture f;
    {
        FakeLoginItem login{AutostartStatus::enabled, {}};
        GeneralSettingsPane pane(*f.model, login.access());
        pane.show();
        EXPECT_TRUE(pane.launchAtLoginSwitch()->isChecked());
        // An enabled login item needs no explanation, so there is no footer label at all, rather
        // than one with no text.
        EXPECT_EQ(pane.loginSection()->footerLabel(), nullptr);
        pane.launchAtLoginSwitch()->click();
        // The list is the whole history, so a single entry also shows that building and showing
        // the pane registered nothing.
        EXPECT_EQ(login.changes, std::vector<bool>{false});
        EXPECT_FALSE(pane.launchAtLoginSwitch()->isChecked());
        pane.launchAtLoginSwitch()->click();
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(login.changes, (std::vector<bool>{false, true}));
        EXPECT_TRUE(pane.launchAtLoginSwitch()->isChecked());
    }
    {
        // A registration that fails: the switch falls back to the status.
        FakeLoginItem login{AutostartStatus::notRegistered, {}};
        AutostartAccess failing = login.access();
        // Only the setter of this copy is replaced. The read still goes to the same fake, whose
        // status now stays notRegistered however often the switch is clicked.
        failing.setLaunchAtLogin = [&](bool on) { login.changes.push_back(on); };
        GeneralSettingsPane pane(*f.model, failing);
        pane.show();
        pane.launchAtLoginSwitch()->click();
        EXPECT_EQ(login.changes, std::vector<bool>{true});
        // A click on a checkable button checks it by itself, so finding it unchecked means that
        // the pane read the status again after the call and set the switch back.
        EXPECT_FALSE(pane.launchAtLoginSwitch()->isChecked());
    }
}

TEST(GeneralSettingsPane, shortcutInUseShowsTheMarkAndAsksForAnother) {
    Fixture f;
    FakeLoginItem login;
    GeneralSettingsPane pane(*f.model, login.access());
    // isVisible() is true only when every parent up to the window is shown, so without this the
    // checks that the mark appears could not pass.
    pane.show();
    // Fetches the label anew on each call instead of keeping a pointer to it across changes of the
    // shortcut.
    const auto footer = [&] { return pane.shortcutSection()->footerLabel()->text(); };
    EXPECT_FALSE(pane.shortcutInUseLabel()->isVisible());
    EXPECT_EQ(footer(), QStringLiteral("Toggles keep-awake from any app, using the default duration."));

    // Must be set before the shortcut is, because it is the setting of a shortcut that brings on
    // the attempt which is refused.
    f.hotkeys.refuse = true;
    f.settings->setShortcut(Shortcut(KEY_K, Qt::ControlModifier | Qt::AltModifier));
    // Asserted on the model first, so that a failure further down points to the pane and not to
    // the state it shows.
    ASSERT_TRUE(f.model->isShortcutInUse());
    EXPECT_TRUE(pane.shortcutInUseLabel()->isVisible());
    EXPECT_EQ(
        footer(),
        QStringLiteral("This shortcut is in use by the desktop or another app. Record a different one."));
    // A refused shortcut stays on show as key caps, so the user sees which one to replace.
    EXPECT_NE(pane.shortcutRecorder()->keyCaps(), nullptr);

    // With the refusal lifted, a new shortcut has to bring back the hidden mark and the first
    // footer; neither may linger from the failed attempt.
    f.hotkeys.refuse = false;
    f.settings->setShortcut(Shortcut(KEY_W, Qt::ControlModifier | Qt::MetaModifier));
    EXPECT_FALSE(pane.shortcutInUseLabel()->isVisible());
    EXPECT_EQ(footer(), QStringLiteral("Toggles keep-awake from any app, using the default duration."));

    // The recorder writes the store.
    pane.shortcutRecorder()->clearShortcut();
    EXPECT_EQ(f.reread().shortcutRawValue(), QString());
}

// Takes one pane through two kinds of refusal, which differ in the model's state, the mark's
// spoken name and the footer, and compares the width of the row in both.
TEST(GeneralSettingsPane, aDesktopWithoutGlobalShortcutsIsSaidSoNotInUse) {
    Fixture f;
    FakeLoginItem login;
    GeneralSettingsPane pane(*f.model, login.access());
    pane.show();
    // The width the shortcut's row needs with the in-use mark; the settings window is made for it.
    f.hotkeys.refuse = true;
    // Three modifiers and the key make four caps, so the width measured next is that of a long
    // shortcut together with the mark.
    f.settings->setShortcut(Shortcut(KEY_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    ASSERT_TRUE(f.model->isShortcutInUse());
    const auto rowWidth = [&] {
        // A changed text or visibility only queues a layout request. Delivering the queued ones
        // first keeps the size hint from being that of the former state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return pane.shortcutInUseLabel()->parentWidget()->sizeHint().width();
    };
    // Taken now because the same label is reused for the other mark, after which the in-use width
    // can no longer be measured.
    const int inUseWidth = rowWidth();

    // refuse is still true from above, so only the reason changes; the different shortcut set next
    // brings on a new attempt.
    f.hotkeys.refusal = Error::Kind::unavailable;
    f.settings->setShortcut(Shortcut(KEY_K, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(f.model->isShortcutInUse());
    ASSERT_TRUE(f.model->isShortcutUnavailable());
    // One label serves both marks, so visibility alone does not tell them apart; the accessible
    // name does.
    EXPECT_TRUE(pane.shortcutInUseLabel()->isVisible());
    EXPECT_EQ(pane.shortcutInUseLabel()->accessibleName(), QStringLiteral("Not available"));
    EXPECT_EQ(
        pane.shortcutSection()->footerLabel()->text(),
        QStringLiteral("This desktop does not let apps set a global shortcut. Its own keyboard settings "
                       "can run \"vellmoractl start\" or \"vellmoractl stop\" instead."));
    // The mark fits where the in-use one does.
    EXPECT_LE(rowWidth(), inUseWidth);
}

// A desktop that binds the shortcut through its portal answers later; the pane says what it bound, in
// the desktop's own words, and never a key it did not bind.
TEST(GeneralSettingsPane, theDesktopsAnswerIsWhatThePaneSays) {
    using State = HotkeyRegistering::Outcome::State;
    struct Case {
        const char* name;
        HotkeyRegistering::Outcome outcome;
        // Whether the mark beside the shortcut shows. It does for a refusal only: an answer still
        // awaited is not yet a failure.
        bool mark;
        const char* footer;
    };
    const Case cases[] = {
        {"not answered yet", {State::pending, {}}, false, "Waiting for the desktop to bind the shortcut."},
        {"bound",
         {State::bound, QStringLiteral("Meta+Ctrl+Alt+W")},
         false,
         "The desktop runs it on Meta+Ctrl+Alt+W: toggles keep-awake from any app, using the default "
         "duration."},
        {"refused",
         {State::refused, {}},
         true,
         "The desktop did not bind this shortcut. Its own keyboard settings can bind it, or run "
         "\"vellmoractl "
         "start\" or \"vellmoractl stop\"."},
    };
    Fixture f;
    FakeLoginItem login;
    // One pane serves all the cases, so each answer has to replace what the former left. After
    // "bound", for example, the refusal must remove the key name from the footer.
    GeneralSettingsPane pane(*f.model, login.access());
    pane.show();
    // The loop calls this callback, so it must have been connected by the time the pane is up.
    ASSERT_TRUE(f.hotkeys.outcome);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Plays the part of the desktop: the answer arrives by itself, with no change to the
        // stored shortcut.
        f.hotkeys.outcome(QStringLiteral("toggle"), c.outcome);
        // Pending and refused both count as not available, though only refused shows the mark.
        EXPECT_EQ(f.model->isShortcutAvailable(), c.outcome.state == State::bound);
        EXPECT_EQ(pane.shortcutInUseLabel()->isVisible(), c.mark);
        if (c.mark) {
            EXPECT_EQ(pane.shortcutInUseLabel()->accessibleName(), QStringLiteral("Not available"));
        }
        EXPECT_EQ(pane.shortcutSection()->footerLabel()->text(), QString::fromUtf8(c.footer));
    }
}

// The default shortcut's caps (Ctrl, Alt, Super and the key) fit inside the record button, in the
// settings window's content as it opens.
TEST(GeneralSettingsPane, theRecordButtonHoldsTheShortcutsCaps) {
    Fixture f;
    SettingsNavigation navigation;
    SettingsView view(navigation, *f.model);
    view.resize(680, 480);
    view.show();
    // Lets the layouts run, so that the widths and positions read below are those of the shown
    // window.
    QApplication::processEvents();
    ShortcutRecorder* recorder = nullptr;
    // Lists every widget below the pane and picks the recorder out by its C++ type.
    for (QWidget* child : view.paneView(SettingsPane::general)->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<ShortcutRecorder*>(child)) recorder = found;
    ASSERT_NE(recorder, nullptr);
    QWidget* caps = recorder->keyCaps();
    ASSERT_NE(caps, nullptr);
    // Only the modifiers are compared, as the name on the fourth cap depends on the keyboard
    // layout.
    ASSERT_EQ(static_cast<KeyCapView*>(caps)->keys().mid(0, 3), (QStringList{"Ctrl", "Alt", "Super"}));
    // Caps squeezed to fit would pass the containment check below, so they must first have the
    // width they ask for.
    EXPECT_GE(caps->width(), caps->sizeHint().width());
    // Puts the caps' rectangle into the button's coordinates. mapTo() needs the button to be a
    // parent of the caps, at whatever depth.
    const QRect inButton(caps->mapTo(recorder->recordButton(), QPoint(0, 0)), caps->size());
    EXPECT_TRUE(recorder->recordButton()->rect().contains(inButton))
        << inButton.right() << " in " << recorder->recordButton()->width();
}

// The panel icon section says what this desktop's panel does with the item, as the model hears it.
TEST(GeneralSettingsPane, thePanelIconSectionSaysWhatThePanelShows) {
    Fixture f;
    FakeLoginItem login;
    GeneralSettingsPane pane(*f.model, login.access());
    using Host = PanelPresence::Host;
    const QString otherButton = QStringLiteral("A click with the other mouse button does the other action.");
    // Starts with a space because it is joined to the sentence before it, as are the other
    // additions in the table.
    const QString noLabel =
        QStringLiteral(" This panel shows no text beside the icon; its tooltip has the remaining time.");
    const QString noIcon =
        QStringLiteral("The panel on this desktop shows no icon for Vellmora. Open Vellmora "
                       "from the app launcher instead; right-click it there to keep your "
                       "computer awake or to stop.");
    struct Case {
        const char* desktop;
        PanelPresence presence;
        QString footer;
    } cases[] = {
        {"not yet known", {}, otherButton},
        {"Xfce, LXQt, KDE: no label", {Host::shown, false, false, false}, otherButton + noLabel},
        {"GNOME with the AppIndicator extension",
         {Host::shown, true, true, true},
         otherButton +
             QStringLiteral(" This panel opens the menu on a click, so the left-click choice applies "
                            "to a double click.")},
        {"stock GNOME",
         {Host::none, false, false, true},
         noIcon + QStringLiteral(" The AppIndicator extension shows the owl in the top bar.")},
        {"a bare window manager without a tray", {Host::none, false, false, false}, noIcon},
    };
    // The pane is built once and only the model changes, so the footer must be replaced for each
    // presence, including the step from a shown icon to none.
    for (const Case& c : cases) {
        f.model->setPanelPresence(c.presence);
        ASSERT_NE(pane.panelIconSection()->footerLabel(), nullptr) << c.desktop;
        EXPECT_EQ(pane.panelIconSection()->footerLabel()->text(), c.footer) << c.desktop;
    }
}
