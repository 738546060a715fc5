// SPDX-License-Identifier: MIT
// The walkthrough's pages, footer and page transitions, and the pictures' one-shot sequences driven
// step by step.
#include "Onboarding/OnboardingView.h"
#include "Blocks/CountdownRing.h"
#include "Blocks/KeyCapView.h"
#include "Blocks/PermissionCard.h"
#include "Blocks/SwitchToggle.h"
#include "Onboarding/OnboardingPage.h"
#include "Onboarding/OnboardingState.h"
#include "Onboarding/PageDots.h"
#include "Onboarding/PanelIllustration.h"
#include "Onboarding/WakeIllustration.h"
#include "Style/Environment.h"
#include "Style/PrimaryActionButton.h"
#include "Style/WakeOwl.h"
#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <vector>

using Step = OnboardingState::Step;

namespace {

// Drives a real OnboardingView through its OnboardingState and checks what a user would see:
// texts, controls, slide positions and the pictures' short sequences. A test builds a Walkthrough,
// moves it with next(), back(), a click or a key, and then reads the page on screen. The state
// changes at once while the view may still be sliding, so tests that need a settled page call
// finishTransition() before looking. The pictures are stepped through their IllustrationTask with
// wakeNow(), which spares the tests the real sleeps.
class NoNotificationServer : public PermissionAuthority {
  public:
    // The answer comes synchronously, before currentStatus() returns, and is the same whichever
    // permission is asked about. No later event can therefore change a page in the middle of a
    // test.
    void currentStatus(Permission, QObject*, std::function<void(PermissionStatus)> done) override {
        done(PermissionStatus::unavailable);
    }
};

// The views carry no meta-object of their own; they are found by their C++ type.
template <class T> std::vector<T*> all(QWidget* root) {
    std::vector<T*> found;
    // A null root gives an empty list, so a missing page shows up as a failed check in the test
    // and not as a crash here.
    if (!root) return found;
    // The search goes through the whole tree below root, but root itself is not among the results.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w)) found.push_back(t);
    return found;
}
template <class T> T* one(QWidget* root) {
    const auto found = all<T>(root);
    // Null stands for none as well as for several, so a non-null result also proves that the
    // widget is there exactly once.
    return found.size() == 1 ? found.front() : nullptr;
}

// sendEvent() delivers the key directly, so the handler has already run when press() returns. It
// does not take ownership, which is why the event can live on the stack.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

// One walkthrough on screen together with what it depends on. Without arguments it has no shortcut
// and normal motion.
struct Walkthrough {
    explicit Walkthrough(std::optional<Shortcut> shortcut = std::nullopt, bool reduceMotion = false)
        : view(state, shortcut, authority) {
        // Reduce Motion is set in two places, the view's environment and the state's callback, and
        // both must agree. This happens before show(), so the first page already appears under the
        // chosen setting.
        Environment::set(&view, {.reduceMotion = reduceMotion});
        state.reduceMotion = [reduceMotion] { return reduceMotion; };
        view.show();
        // Lets the events that show() queued run, so that a test starts with the first page laid
        // out and visible.
        QApplication::processEvents();
    }
    // Looked up afresh on each call, because a move or a new reach can replace the page. Null if
    // the current page is of another type.
    OnboardingPage* page() const { return dynamic_cast<OnboardingPage*>(view.currentPage()); }

    // The order of these members matters: the view is built from the state and the authority, so
    // they come first, and being destroyed in reverse order they also outlive it.
    NoNotificationServer authority;
    OnboardingState state;
    OnboardingView view;
};

} // namespace

// A single walkthrough goes through the four steps in order, and the footer is compared with the
// page at each stop. The content of single pages is then checked on separate copies.
TEST(OnboardingViewTest, EachPageShowsItsTextsAndControlsAndTheFooterFollows) {
    struct Expected {
        Step step;
        const char* title;
        const char* message;
        bool back;
        const char* button;
    };
    // The texts contain characters outside ASCII, such as the non-breaking hyphen in
    // "Right‑click", so they are compared through fromUtf8().
    const std::vector<Expected> pages{
        {Step::welcome, "Welcome to Vellmora",
         "Keep your computer awake for as long as you need, or automatically while something important is "
         "happening.",
         false, "Continue"},
        {Step::notifications, "A heads-up before it ends",
         "Vellmora can warn you 5 minutes before a timed session ends, with buttons to extend it or stop "
         "right away.",
         true, "Continue"},
        {Step::launchAtLogin, "Always within reach",
         "Start Vellmora when you log in, and toggle it from anywhere with the keyboard.", true, "Continue"},
        {Step::ready, "Find it in the panel",
         "Click the owl to keep your computer awake; click again to let it sleep. Right‑click for the timer, "
         "rules "
         "and settings.",
         true, "Get Started"},
    };
    // A shortcut is given because the third page's message mentions the keyboard here; without a
    // working one the text is shorter.
    Walkthrough w(Shortcut(KEY_SPACE, Qt::ControlModifier | Qt::MetaModifier));
    // The first dot is the long one.
    EXPECT_DOUBLE_EQ(w.view.pageDots()->dotWidth(0), 18);
    // Only the dot of the current page is long, so the second one still has the short width before
    // the first move.
    EXPECT_DOUBLE_EQ(w.view.pageDots()->dotWidth(1), 7);
    for (const Expected& e : pages) {
        // Also called on the first pass, when no move has been made, so it has to be harmless with
        // nothing to finish.
        w.view.finishTransition();
        ASSERT_EQ(w.state.step(), e.step);
        OnboardingPage* page = w.page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), QString::fromUtf8(e.title));
        EXPECT_EQ(page->message(), QString::fromUtf8(e.message));
        EXPECT_EQ(w.view.backButton()->isVisible(), e.back) << e.title;
        EXPECT_EQ(w.view.mainButton()->text(), QString::fromUtf8(e.button));
        // The raw value of a step is its index from zero: welcome is dot 0 and reads "Page 1 of
        // 4", ready is dot 3 and reads "Page 4 of 4".
        EXPECT_EQ(w.view.pageDots()->current(), rawValue(e.step));
        EXPECT_EQ(w.view.pageDots()->accessibleName(),
                  QStringLiteral("Page %1 of 4").arg(rawValue(e.step) + 1));
        w.state.next();
    }

    // The pages' own content, each made afresh.
    QWidget* welcome = w.view.page(Step::welcome);
    // A feature row is recognised by an accessible name that joins its parts with a comma and a
    // space. The children are found in order, so the comparison also fixes the order of the rows.
    QStringList rows;
    for (QWidget* child : welcome->findChildren<QWidget*>())
        if (child->accessibleName().contains(QStringLiteral(", "))) rows << child->accessibleName();
    EXPECT_EQ(rows,
              (QStringList{
                  QStringLiteral("Timed sessions, 15 minutes to 4 hours, until a time, or until you stop."),
                  QString::fromUtf8("Rules, While an app runs, on power, during work hours…"),
                  QStringLiteral("Battery safe, Stops by itself when the battery runs low.")}));
    EXPECT_NE(one<WakeIllustration>(welcome), nullptr);
    // page() hands over a new widget that is not the one on screen, so the test deletes it.
    delete welcome;

    QWidget* notifications = w.view.page(Step::notifications);
    EXPECT_NE(one<PermissionCard>(notifications), nullptr);
    delete notifications;

    QWidget* ready = w.view.page(Step::ready);
    EXPECT_NE(one<PanelIllustration>(ready), nullptr);
    // The last page has its picture but no content widget below the text.
    EXPECT_EQ(dynamic_cast<OnboardingPage*>(ready)->content(), nullptr);
    delete ready;
}

// However narrow the page, "Right-click" is never split across two lines.
TEST(OnboardingViewTest, TheLastPageNeverBreaksAWordAtItsHyphen) {
    Walkthrough w(std::nullopt);
    OnboardingPage* ready = dynamic_cast<OnboardingPage*>(w.view.page(OnboardingState::Step::ready));
    ASSERT_NE(ready, nullptr);
    const QLabel* label = nullptr;
    // The label is found by its text, which has to equal the page's message exactly.
    for (const QLabel* child : ready->findChildren<QLabel*>())
        if (child->text() == ready->message()) label = child;
    ASSERT_NE(label, nullptr);
    // The text is wrapped at word boundaries by a QTextLayout of the test's own, with the label's
    // font, so many widths can be tried without resizing a window.
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WordWrap);
    // From 120 to 440 in steps of 2 makes 161 widths, enough for the line breaks to fall at many
    // different places in the sentence.
    for (int width = 120; width <= 440; width += 2) {
        QTextLayout layout(label->text(), label->font());
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line holds no text until it has a width, so this must come before textStart() and
            // textLength() are read.
            line.setLineWidth(width);
            // Trimming drops the space left at a break, which would otherwise hide a hyphen
            // standing before it.
            const QString text = label->text().mid(line.textStart(), line.textLength()).trimmed();
            // Both the plain hyphen and U+2011 are refused at the end of a line, so the test holds
            // whichever of them the text uses.
            EXPECT_FALSE(text.endsWith(u'-') || text.endsWith(QChar(0x2011)))
                << width << ": " << text.toStdString();
        }
        layout.endLayout();
    }
    delete ready;
}

TEST(OnboardingViewTest, TheLaunchCardHoldsTheSwitchAndTheShortcutOnlyWhenOneIsSet) {
    Walkthrough with(Shortcut(KEY_SPACE, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Two moves lead from welcome past notifications to launchAtLogin.
    with.state.next();
    with.state.next();
    with.view.finishTransition();
    auto* toggle = one<SwitchToggle>(with.page());
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Launch Vellmora at login"));
    // A fresh state has launch at login switched on.
    EXPECT_TRUE(toggle->isChecked());
    auto* caps = one<KeyCapView>(with.page());
    ASSERT_NE(caps, nullptr);
    // The caps follow a fixed order, Ctrl, Alt, Super and then the key. The Meta modifier is shown
    // as "Super".
    EXPECT_EQ(caps->keys(), (QStringList{"Ctrl", "Alt", "Super", "Space"}));

    // The switch writes the state, and its value survives going back and forth.
    toggle->click();
    EXPECT_FALSE(with.state.launchAtLogin());
    // There is no finishTransition() between Back and Return: the state moves at once, so both
    // count even if the pages are still sliding.
    with.view.backButton()->click();
    EXPECT_EQ(with.state.step(), Step::notifications);
    press(&with.view, Qt::Key_Return);
    with.view.finishTransition();
    EXPECT_EQ(with.state.step(), Step::launchAtLogin);
    // The switch is looked up again because the old pointer belongs to a page that has been left.
    // Its value has to come from the state.
    EXPECT_FALSE(one<SwitchToggle>(with.page())->isChecked());

    // Without a shortcut the switch stays, while the key caps and the whole hint row are absent,
    // not just empty.
    Walkthrough without;
    without.state.next();
    without.state.next();
    without.view.finishTransition();
    EXPECT_NE(one<SwitchToggle>(without.page()), nullptr);
    EXPECT_EQ(one<KeyCapView>(without.page()), nullptr);
    EXPECT_EQ(without.page()->findChild<QWidget*>(QStringLiteral("shortcutHint")), nullptr);
}

TEST(OnboardingViewTest, PagesSlideTheWayOfTheMoveOrFadeUnderReduceMotion) {
    Walkthrough w;
    // The view's width is the distance a page travels, so the starting places below are 0, width
    // and -width.
    const int width = w.view.width();
    // Return moves on: the new page comes in from the trailing edge, the old one leaves to the leading.
    press(&w.view, Qt::Key_Return);
    EXPECT_EQ(w.state.step(), Step::notifications);
    ASSERT_TRUE(w.view.isTransitioning());
    // The three values read as fade or slide, the side the new page comes from, and the side the
    // old one leaves to. Here +1 puts the new page at x = width and -1 sends the old one off to
    // the left.
    EXPECT_EQ(w.view.pageTransition(), (OnboardingView::PageTransition{false, +1, -1}));
    // No events have been processed since the key press, so the animation has not advanced and the
    // exact starting places can be compared.
    EXPECT_EQ(w.view.currentPage()->x(), width);
    ASSERT_NE(w.view.leavingPage(), nullptr);
    EXPECT_EQ(w.view.leavingPage()->x(), 0);
    w.view.finishTransition();
    EXPECT_EQ(w.view.leavingPage(), nullptr);
    EXPECT_EQ(w.view.currentPage()->x(), 0);

    w.view.backButton()->click();
    EXPECT_EQ(w.view.pageTransition(), (OnboardingView::PageTransition{false, -1, +1}));
    EXPECT_EQ(w.view.currentPage()->x(), -width);
    // Midway the two pages move together.
    ASSERT_TRUE(w.view.isTransitioning());
    QWidget* leaving = w.view.leavingPage();
    // Going back, the leaving page runs from 0 towards +width while the new one comes from -width.
    // As soon as the first has moved, the second must have moved too.
    ASSERT_TRUE(test::waitUntil([&] { return leaving->x() > 0; }, 2000));
    EXPECT_GT(leaving->x(), 0);
    EXPECT_GT(w.view.currentPage()->x(), -width);

    Walkthrough still({}, true);
    still.state.next();
    // Under Reduce Motion both sides are 0: the new page is in place from the start and appears
    // with a fade of 120 ms.
    EXPECT_EQ(still.view.pageTransition(), (OnboardingView::PageTransition{true, 0, 0}));
    EXPECT_EQ(still.view.currentPage()->x(), 0);
    EXPECT_EQ(still.state.stepAnimation().durationMs(), 120);
}

TEST(OnboardingViewTest, EscapeOnAnyPageCallsTheFinishAction) {
    for (const Step step : OnboardingState::allSteps) {
        Walkthrough w;
        int finished = 0;
        QObject::connect(&w.state, &OnboardingState::finished, [&] { ++finished; });
        // Stops as soon as the wanted step is reached, so next() is not called on the last page,
        // and for welcome it is not called at all.
        while (w.state.step() != step)
            w.state.next();
        press(&w.view, Qt::Key_Escape);
        EXPECT_EQ(finished, 1) << rawValue(step);
        // Escape reports the end once and leaves the step where it was.
        EXPECT_EQ(w.state.step(), step);
    }
}

TEST(OnboardingViewTest, TheWelcomePictureFillsOpensAndBlinksOnceEachTimeItIsShown) {
    Walkthrough w;
    auto* picture = one<WakeIllustration>(w.view.currentPage());
    ASSERT_NE(picture, nullptr);
    IllustrationTask& task = picture->task();
    // fill() gives the target straight away; the movement towards it is the ring's own, as
    // drawnShare() shows further down.
    EXPECT_DOUBLE_EQ(picture->fill(), 0.75);
    EXPECT_TRUE(picture->ring()->isSweeping()) << "the ring shows the change with its own animation";
    std::vector<std::pair<int, bool>> sequence;
    while (task.isRunning()) {
        // A running task is always waiting in a sleep, so the optional holds a value inside this
        // loop. It is read first because wakeNow() goes on to the next sleep or to the end.
        const int sleep = *task.pendingSleep();
        task.wakeNow();
        sequence.emplace_back(sleep, picture->isOpen());
    }
    // Each pair is a sleep and the eyes after it: open after 500 ms, closed for the blink after
    // 3000 more, open again after 300. Then the task has ended and the loop stops.
    EXPECT_EQ(sequence, (std::vector<std::pair<int, bool>>{{500, true}, {3000, false}, {300, true}}));
    EXPECT_TRUE(picture->owl()->isAwake());

    // Leaving during the blink and coming back starts again: a new picture, closed eyes, a ring that
    // sweeps up from empty.
    w.state.next();
    w.view.finishTransition();
    w.state.back();
    w.view.finishTransition();
    auto* again = one<WakeIllustration>(w.view.currentPage());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, picture);
    EXPECT_FALSE(again->isOpen());
    // Below the target of 0.75, so the ring is sweeping up again and was not left full from the
    // first showing.
    EXPECT_LT(again->ring()->drawnShare(), 0.75);
    EXPECT_EQ(again->task().pendingSleep(), 500);
    again->hide();
    EXPECT_FALSE(again->task().isRunning()) << "off screen the sequence stops";

    Walkthrough still({}, true);
    auto* calm = one<WakeIllustration>(still.view.currentPage());
    EXPECT_DOUBLE_EQ(calm->fill(), 0.75);
    // With Reduce Motion the picture starts in its final state, filled and open, so there is
    // nothing for the task to do.
    EXPECT_TRUE(calm->isOpen());
    EXPECT_FALSE(calm->task().isRunning()) << "no blink under Reduce Motion";
}

TEST(OnboardingViewTest, ThePanelOwlWakesAfterAMomentOrAtOnceUnderReduceMotion) {
    // A panel's tray, the owl and the clock.
    EXPECT_EQ(PanelIllustration::itemNames(),
              (QStringList{"network-wireless-symbolic", "audio-volume-high-symbolic",
                           "battery-level-70-symbolic", "owl", "14:30"}));
    for (const bool reduceMotion : {false, true}) {
        Walkthrough w({}, reduceMotion);
        // Three moves lead from welcome to the last page.
        for (int i = 0; i < 3; ++i)
            w.state.next();
        w.view.finishTransition();
        auto* strip = one<PanelIllustration>(w.view.currentPage());
        ASSERT_NE(strip, nullptr);
        if (reduceMotion) {
            EXPECT_TRUE(strip->isOpen());
            EXPECT_FALSE(strip->task().isRunning());
            // The owl is already awake here and no sleep is pending, so the steps below apply only
            // to normal motion.
            continue;
        }
        EXPECT_FALSE(strip->isOpen());
        // One sleep of 600 ms is the whole sequence: after it the owl is open and the task has
        // ended, without the blink of the welcome picture.
        EXPECT_EQ(strip->task().pendingSleep(), 600);
        strip->task().wakeNow();
        EXPECT_TRUE(strip->isOpen());
        EXPECT_TRUE(strip->owl()->isAwake());
        EXPECT_FALSE(strip->task().isRunning());
    }
}

// The last page tells how to reach Vellmora where no panel shows the owl, and page 3 promises the
// shortcut only where it works; a page on screen follows when the answer comes.
TEST(OnboardingViewTest, ThePagesSayHowToReachVellmoraOnThisDesktop) {
    const Shortcut keys(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const PanelPresence stockGnome{PanelPresence::Host::none, false, false, true};
    const PanelPresence xfce{PanelPresence::Host::shown, false, false, false};
    // The third page's hint depends on the shortcut alone. The last page's hint needs a working
    // shortcut and a panel that shows no item: Xfce fails the second condition, GNOME 43 on
    // Wayland the first, and GNOME on X11 meets both.
    struct Case {
        const char* desktop;
        bool shortcutWorks;
        PanelPresence panel;
        const char* launchMessage;
        bool launchHint;
        const char* readyTitle;
        bool readyHint;
    } cases[] = {
        {"Xfce on X11", true, xfce,
         "Start Vellmora when you log in, and toggle it from anywhere with the keyboard.", true,
         "Find it in the panel", false},
        {"GNOME 43 on Wayland", false, stockGnome, "Start Vellmora when you log in.", false,
         "Open it from the launcher", false},
        {"GNOME on X11", true, stockGnome,
         "Start Vellmora when you log in, and toggle it from anywhere with the keyboard.", true,
         "Open it from the launcher", true},
    };
    for (const Case& c : cases) {
        Walkthrough w(keys);
        // The reach replaces the shortcut given at construction: in the Wayland case nullopt wins
        // over keys. It is set on the first page, before the two pages checked below are reached.
        w.view.setReach(c.shortcutWorks ? std::optional(keys) : std::nullopt, c.panel);
        w.state.next();
        w.state.next();
        w.view.finishTransition();
        EXPECT_EQ(w.page()->message(), QString::fromUtf8(c.launchMessage)) << c.desktop;
        EXPECT_EQ(w.page()->findChild<QWidget*>(QStringLiteral("shortcutHint")) != nullptr, c.launchHint)
            << c.desktop;
        w.state.next();
        w.view.finishTransition();
        EXPECT_EQ(w.page()->title(), QString::fromUtf8(c.readyTitle)) << c.desktop;
        EXPECT_EQ(w.page()->findChild<QWidget*>(QStringLiteral("shortcutHint")) != nullptr, c.readyHint)
            << c.desktop;
        // The AppIndicator advice makes sense only where the owl has no place in a panel, and then
        // only on GNOME.
        if (c.panel.showsNoItem()) {
            EXPECT_EQ(w.page()->message().contains(QStringLiteral("AppIndicator extension")), c.panel.isGnome)
                << c.desktop;
        }
    }

    // The panel answers while the last page is open: it is built anew.
    Walkthrough w(keys);
    for (int i = 0; i < 3; ++i)
        w.state.next();
    w.view.finishTransition();
    EXPECT_EQ(w.page()->title(), QStringLiteral("Find it in the panel"));
    w.view.setReach(keys, stockGnome);
    ASSERT_NE(w.page(), nullptr);
    // The title is read through page() again, as the page that was on screen before has been
    // replaced.
    EXPECT_EQ(w.page()->title(), QStringLiteral("Open it from the launcher"));
    // A child created under a window that is already visible stays hidden until it is shown, so a
    // rebuilt page needs a show of its own.
    EXPECT_TRUE(w.page()->isVisible());
}

// A desktop that binds the shortcut through its portal answers later, or takes the binding back: page 3
// and, where no panel shows the owl, the last page follow while they are on screen.
TEST(OnboardingViewTest, APageOnScreenFollowsTheDesktopsAnswerAboutTheShortcut) {
    const Shortcut keys(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const PanelPresence plasma{PanelPresence::Host::shown, false, false, false};
    const PanelPresence stockGnome{PanelPresence::Host::none, false, false, true};
    const QString withKeys =
        QStringLiteral("Start Vellmora when you log in, and toggle it from anywhere with the keyboard.");
    // The answers are given one after another to the same walkthrough, so the hint has to appear,
    // go away and come back.
    struct Answer {
        const char* what;
        std::optional<Shortcut> working;
        bool hint;
    } answers[] = {{"bound", keys, true}, {"taken back", std::nullopt, false}, {"bound again", keys, true}};
    // step counts the moves from the first page. The last page is paired with a desktop without a
    // panel item, because with one it would show no hint at all.
    struct Page {
        const char* name;
        int step;
        PanelPresence panel;
    } pages[] = {{"page 3", 2, plasma}, {"the last page, no panel", 3, stockGnome}};
    for (const Page& p : pages) {
        Walkthrough w; // the desktop has not answered yet
        w.view.setReach(std::nullopt, p.panel);
        for (int i = 0; i < p.step; ++i)
            w.state.next();
        w.view.finishTransition();
        // The starting point: before an answer there is no hint, so the first "bound" really has
        // something to change.
        ASSERT_EQ(w.page()->findChild<QWidget*>(QStringLiteral("shortcutHint")), nullptr) << p.name;
        for (const Answer& a : answers) {
            // No move and no finishTransition() follows, so the page on screen has to be up to
            // date when setReach() returns.
            w.view.setReach(a.working, p.panel);
            ASSERT_NE(w.page(), nullptr) << p.name << ", " << a.what;
            EXPECT_TRUE(w.page()->isVisible()) << p.name << ", " << a.what;
            EXPECT_EQ(w.page()->findChild<QWidget*>(QStringLiteral("shortcutHint")) != nullptr, a.hint)
                << p.name << ", " << a.what;
            // On the third page the message changes along with the hint. Comparing the two
            // booleans checks both directions: the keyboard is mentioned exactly when the shortcut
            // works.
            if (p.step == 2) {
                EXPECT_EQ(w.page()->message() == withKeys, a.hint) << a.what;
            }
        }
    }
}
