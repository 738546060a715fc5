// SPDX-License-Identifier: MIT
#include "Tray/PopoverView.h"
#include "Blocks/CountdownRing.h"
#include "PopoverFixture.h"
#include "Style/Environment.h"
#include "Style/OptionTrack.h"
#include "Style/Theme.h"
#include "Tray/ActiveRulesList.h"
#include "Tray/CountdownHeader.h"
#include "Tray/DurationChips.h"

#include <PillSlide.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPaintEvent>
#include <QSpinBox>
#include <QTimeEdit>
#include <RepaintedScreen.h>
#include <TestSupport.h>
#include <ThemePalette.h>
#include <gtest/gtest.h>

// Delivers a key the way the window system does: shortcuts first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

// Drives the popover's view on a fixture that supplies the clock, the sensors and the power
// session, and compares what the widgets show with what the model, settings and session hold.
// Tests act through clicks, shortcuts, model calls or sensor events; Popover bundles the view with
// a Recorder that logs its signals. Another group looks at drawing: how the pill and the rows
// move, which areas a countdown step repaints, and a gallery of states saved as images in both
// appearances. PrintTo makes gtest show a QString as readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

using popover::Fixture;

// Turns the view's signals into words in one list, so a test can check the order across different
// signals, such as "close" before "open general".
struct Recorder {
    std::vector<std::string> calls;
    void listenTo(PopoverView& view) {
        QObject::connect(&view, &PopoverView::settingsRequested, &view, [this](SettingsPane p) {
            calls.push_back(p == SettingsPane::general ? "open general"
                            : p == SettingsPane::rules ? "open rules"
                                                       : "open other");
        });
        QObject::connect(&view, &PopoverView::closeRequested, &view, [this] { calls.push_back("close"); });
        QObject::connect(&view, &PopoverView::quitRequested, &view, [this] { calls.push_back("quit"); });
    }
};

struct Popover {
    explicit Popover(Fixture& f) : view(*f.model) { recorder.listenTo(view); }
    // Window shortcuts match only in the active window, so tests that use press() call this first.
    // It waits at most one second and goes on either way.
    void show() {
        view.show();
        view.activateWindow();
        test::waitUntil([&] { return view.isActiveWindow(); }, 1000);
    }
    // Returns whether a shortcut took the key. Tests assert it, so a key that is not bound fails
    // at the press and not in some later expectation.
    bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return qt_sendShortcutOverrideEvent(&view, 0, key, mods, QString(), false, 1);
    }
    // Must stay declared before view: members are destroyed in reverse order, so the list the
    // connected lambdas write to outlives the view that emits.
    Recorder recorder;
    PopoverView view;
};

} // namespace

TEST(PopoverView, ReturnStartsTheSelectedChoiceOrStops) {
    Fixture f;
    Popover p(f);
    p.show();
    EXPECT_EQ(p.view.primaryButton()->text(), "Keep Awake");
    EXPECT_EQ(p.view.primaryButton()->accessibleDescription(),
              "Keeps your computer awake for the selected time");

    f.model->select(DurationChoice::custom(45));
    ASSERT_TRUE(p.press(Qt::Key_Return));
    ASSERT_TRUE(f.power->manualSession());
    EXPECT_EQ(f.power->manualSession()->source, PowerSession::Source::manual);
    // 45 * 60 = 2700 seconds on the fixture's own clock, which allows an exact comparison.
    EXPECT_EQ(f.power->manualSession()->end, f.now.addSecs(45 * 60));
    EXPECT_EQ(p.view.primaryButton()->text(), "Stop");
    EXPECT_EQ(p.view.primaryButton()->accessibleDescription(), "Lets your computer sleep again");

    ASSERT_TRUE(p.press(Qt::Key_Return));
    EXPECT_FALSE(f.power->isActive());
    EXPECT_EQ(p.view.primaryButton()->text(), "Keep Awake");

    // An until choice: the session ends at that time of day.
    f.model->select(DurationChoice::until(17, 30));
    p.view.primaryButton()->click();
    ASSERT_TRUE(f.power->manualSession());
    // 17:30 is local time, so 16:30 UTC holds in a time zone that is one hour ahead of UTC on this
    // date.
    EXPECT_EQ(f.power->manualSession()->end, QDateTime(QDate(2026, 3, 2), QTime(16, 30), QTimeZone::utc()));
}

TEST(PopoverView, StopPausesTheRulesThatHeld) {
    Fixture f;
    const Rule rule = f.displayRule();
    f.settings->setRules({rule});
    // The fixture's display rule holds as soon as it is set, so a session runs without any manual
    // start and the button opens as Stop.
    ASSERT_EQ(f.power->ruleSessions().size(), 1u);
    Popover p(f);
    EXPECT_EQ(p.view.primaryButton()->text(), "Stop");
    p.view.primaryAction();
    EXPECT_FALSE(f.power->isActive());
    EXPECT_EQ(f.model->rules().status(f.settings->rules()[0]), RuleStatus::paused);
    // The paused rule does not start keep-awake again on the next evaluation.
    f.sensors.send(SensorEvent::displaysChanged());
    EXPECT_FALSE(f.power->isActive());
    // The paused rule stays listed; the size is asserted because the next line reads row 0.
    ASSERT_EQ(p.view.rulesList()->shownContent().rows.size(), 1);
    EXPECT_EQ(p.view.rulesList()->shownContent().rows[0].status, RuleStatus::paused);
}

TEST(PopoverView, CustomSteppers) {
    Fixture f;
    Popover p(f);
    f.model->select(DurationChoice::custom(90));
    f.model->setCustomMinutes(90);
    EXPECT_TRUE(PopoverView::isPresent(p.view.customRow()));
    // 90 minutes split into 1 h and 30 min.
    EXPECT_EQ(p.view.hoursStepper()->text(), "1 h");
    EXPECT_EQ(p.view.minutesStepper()->text(), "30 min");
    EXPECT_EQ(p.view.durationChips()->choice(DurationChips::Option::custom()), DurationChoice::custom(90));
    EXPECT_EQ(p.view.hoursStepper()->maximum(), 23);
    EXPECT_EQ(p.view.minutesStepper()->maximum(), 55);
    EXPECT_EQ(p.view.minutesStepper()->singleStep(), 5);

    // Clearing the minutes leaves the hour alone: 1 * 60 + 0 = 60.
    p.view.minutesStepper()->setValue(0);
    EXPECT_EQ(f.model->customMinutes(), 60);
    p.view.hoursStepper()->setValue(0);
    // At 0 h 0 min the model keeps the 0 and the fields show it, while the choice that the chip
    // offers and the model selects stops at 5 minutes, as checked below.
    EXPECT_EQ(f.model->customMinutes(), 0);
    EXPECT_EQ(p.view.hoursStepper()->text(), "0 h");
    EXPECT_EQ(p.view.minutesStepper()->text(), "0 min");
    EXPECT_EQ(p.view.durationChips()->choice(DurationChips::Option::custom()), DurationChoice::custom(5));
    EXPECT_EQ(f.model->selection(), DurationChoice::custom(5));

    p.view.hoursStepper()->setValue(2);
    p.view.minutesStepper()->setValue(15);
    // 2 * 60 + 15 = 135, so the fields work their way up again from zero.
    EXPECT_EQ(f.model->customMinutes(), 135);
}

TEST(PopoverView, PickingAChipDuringASessionSlidesThePill) {
    Fixture f;
    f.model->start(std::optional<double>(1800), PowerSession::Mode::display, PowerSession::Source::manual);
    Popover p(f);
    p.show();
    OptionTrack* track = nullptr;
    for (QWidget* w : p.view.durationChips()->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<OptionTrack*>(w)) track = found;
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->selectedIndex());
    // Both places are read before the click, since the selected index changes with it.
    const QRectF from = track->cellRect(*track->selectedIndex());
    const QRectF to = track->cellRect(0);
    // The initial selection must not be the first chip, or the click would leave the pill where it
    // is and there would be no slide to see.
    ASSERT_NE(from, to);
    const QDateTime endBefore = *f.power->manualSession()->end;
    track->cellButton(0)->click(); // 15 min: the selection and the session's end both change
    // Makes sure the click also moved the running session's end, so the slide is checked with both
    // changes reaching the view.
    ASSERT_NE(*f.power->manualSession()->end, endBefore);
    EXPECT_TRUE(test::slidesBetween(*track, from, to));
}

namespace {
// What a view and its children repaint, in the view's coordinates, and how often they ask to be laid out.
struct RepaintProbe : QObject {
    // A filter on the application sees the events of the view and all its descendants, with no
    // need to install it on each child.
    explicit RepaintProbe(QWidget& view) : view(view) { qApp->installEventFilter(this); }
    ~RepaintProbe() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(object);
        // Skips objects that are not widgets, and widgets outside the view.
        if (!w || (w != &view && !view.isAncestorOf(w))) return false;
        if (e->type() == QEvent::LayoutRequest) ++relayouts;
        // A paint region is in the widget's own coordinates. A child at (40, 20) that repaints its
        // corner (0, 0) has to count as (40, 20) in the view.
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(&view, QPoint()));
        // False lets the event go on to its widget, so the probe watches without changing what
        // happens.
        return false;
    }
    QWidget& view;
    QRegion painted;
    int relayouts = 0;
};
} // namespace

// A second of a timed session changes the countdown alone: nothing is laid out again, and nothing outside
// the ring (its arc, the time in its hollow) is repainted.
TEST(PopoverView, ASecondOfTheCountdownRepaintsOnlyTheRing) {
    Fixture f;
    f.model->start(std::optional<double>(900), PowerSession::Mode::display, PowerSession::Source::manual);
    Popover p(f);
    p.show();
    CountdownRing* ring = p.view.header()->ring();
    ASSERT_TRUE(test::waitUntil([&] { return !ring->isSweeping(); }, 3000));
    test::spin(1200); // the opening motions settle
    // Created only after the opening motions, so that their painting and layout are not counted.
    RepaintProbe probe(p.view);
    f.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !ring->isSweeping(); }, 3000));
    test::spin(1200); // the digits' roll settles
    const QRect ringArea(ring->mapTo(&p.view, QPoint()), ring->size());
    // Without this a countdown that repainted nothing at all would go unnoticed.
    EXPECT_FALSE(probe.painted.isEmpty());
    // The ring's area is a rectangle, so if it contains the bounding box it contains every painted
    // part.
    EXPECT_TRUE(QRegion(ringArea).contains(probe.painted.boundingRect()))
        << probe.painted.boundingRect().x() << "," << probe.painted.boundingRect().y() << " "
        << probe.painted.boundingRect().width() << "x" << probe.painted.boundingRect().height();
    EXPECT_EQ(probe.relayouts, 0);
}

// Seconds of a 1-minute session repaint small parts of the popover (the ring's head, the digits, the
// whole arc now and then, the grounds under them filled as rectangles): what the screen then shows is
// what a repaint of everything shows, at any scale.
TEST(PopoverView, TheCountdownsPartialRepaintsAddUpToTheWholePicture) {
    for (const double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        Fixture f;
        f.model->start(std::optional<double>(60), PowerSession::Mode::display, PowerSession::Source::manual);
        // Brings the 60-second session to 40 seconds left before the popover exists; the four
        // steps below then take it to 36.
        f.advance(20);
        Popover p(f);
        Environment reduced; // the arc jumps a second at a time; the digits cross-fade
        reduced.reduceMotion = true;
        Environment::set(&p.view, reduced);
        p.show();
        test::spin(400);
        // Set up once the opening has settled, so the repaints caught up with below are those of
        // the countdown.
        test::RepaintedScreen screen(p.view, scale);
        for (int second = 0; second < 4; ++second) {
            f.advance(1);
            // The repaint is scheduled and does not come with the clock step, so each second waits
            // for one to be pending.
            ASSERT_TRUE(test::waitUntil([&] { return !screen.pending.isEmpty(); }, 2000));
            test::spin(400); // the cross-fade ends
            // Each second's repaint must stay under half the popover's height; a full repaint
            // would make the comparison below meaningless.
            EXPECT_LT(screen.catchUp().boundingRect().height(), p.view.height() / 2);
        }
        const QImage whole = test::RepaintedScreen::render(p.view, scale);
        // The ring's arc from its last quarter to the head is flattened anew for each head position.
        const CountdownRing* ring = p.view.header()->ring();
        const QRect arc(ring->mapTo(&p.view, QPoint()), ring->size());
        const auto outsideTheArc = [&](const QPointF& point) { return !arc.contains(point.toPoint()); };
        // Outside the ring's rectangle the two pictures must match exactly. The next check covers
        // the whole picture and allows a difference of up to 16, which only the ring can use up.
        EXPECT_EQ(test::largestDifference(screen.image, whole, outsideTheArc), 0);
        EXPECT_LE(test::largestDifference(screen.image, whole, [](const QPointF&) { return true; }), 16);
    }
}

TEST(PopoverView, UntilRowFollowsTheSelection) {
    Fixture f;
    Popover p(f);
    p.show();
    EXPECT_FALSE(PopoverView::isPresent(p.view.untilRow()));
    EXPECT_FALSE(PopoverView::isPresent(p.view.customRow()));
    // Goes through the chips and not the model, so the path from a pick to the model and back to
    // the row is covered.
    p.view.durationChips()->select(DurationChips::Option::until());
    EXPECT_TRUE(PopoverView::isPresent(p.view.untilRow()));
    EXPECT_TRUE(p.view.untilRow()->isVisible());
    const QTime shown = p.view.untilField()->time();
    const QDateTime localUntil = f.model->untilTime().toLocalTime();
    // Built from hour and minute alone, so seconds in the model's time do not matter.
    EXPECT_EQ(shown, QTime(localUntil.time().hour(), localUntil.time().minute()));

    // Editing the time moves the until choice with it.
    p.view.untilField()->setTime(QTime(18, 45));
    EXPECT_EQ(f.model->selection(), DurationChoice::until(18, 45));
    EXPECT_EQ(f.model->untilTime().toLocalTime().time(), QTime(18, 45));

    p.view.durationChips()->select(DurationChips::Option::of(DurationPreset::hours2));
    // isPresent turns false at once, while the widget itself stays visible until the fade has
    // ended; the two are therefore checked separately.
    EXPECT_FALSE(PopoverView::isPresent(p.view.untilRow()));
    // It fades out, then leaves the layout.
    EXPECT_TRUE(test::waitUntil([&] { return !p.view.untilRow()->isVisible(); }, 2000));
}

TEST(PopoverView, RowsSlideInFromTheTopOrOnlyFadeUnderReduceMotion) {
    for (bool reduce : {false, true}) {
        Fixture f;
        Popover p(f);
        Environment e;
        e.reduceMotion = reduce;
        // Set before the row opens, so its very first motion already follows the setting.
        Environment::set(&p.view, e);
        p.show();
        f.model->select(DurationChoice::custom(60));
        // The row's direct child is what moves: its y within the row tells how far it has slid in.
        auto* content = p.view.customRow()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(content);
        // A sample early in the motion, when a sliding row has not yet arrived.
        test::spin(30);
        if (reduce)
            EXPECT_EQ(content->y(), 0);
        else
            EXPECT_LT(content->y(), 0); // still above its place, moving down
        // Under reduced motion y is 0 from the start, so the height is needed as well to tell that
        // the row has opened.
        ASSERT_TRUE(
            test::waitUntil([&] { return content->y() == 0 && p.view.customRow()->height() > 0; }, 2000));
        test::spin(600);
        // At rest the row is exactly as tall as its content, with nothing cut off and no gap left.
        EXPECT_EQ(p.view.customRow()->height(), content->height());
    }
}

TEST(PopoverView, LowPowerBannerOnlyUnderItsThreeConditions) {
    struct Case {
        bool active;
        bool lowPower;
        bool respect;
        bool shown;
    } cases[] = {{true, true, true, true},
                 {false, true, true, false},
                 {true, false, true, false},
                 {true, true, false, false},
                 {false, false, false, false}};
    // The first case meets all three conditions, the next three drop one each, and the last drops
    // them all.
    for (const Case& c : cases) {
        Fixture f;
        f.settings->setRespectLowPowerMode(c.respect);
        f.sensors.lowPower = c.lowPower;
        // The event only announces a change, so the sensor's value is set before it is sent.
        f.sensors.send(SensorEvent::lowPowerModeChanged());
        if (c.active) f.model->start(std::nullopt, PowerSession::Source::manual);
        Popover p(f);
        EXPECT_EQ(PopoverView::isPresent(p.view.lowPowerBanner()), c.shown)
            << c.active << c.lowPower << c.respect;
        // This view is never shown, so isVisible would be false in every case. isVisibleTo asks
        // whether the banner would show along with the view.
        EXPECT_EQ(p.view.lowPowerBanner()->isVisibleTo(&p.view), c.shown);
    }
}

TEST(PopoverView, SettingsAndRulesCloseFirstThenOpenTheirPane) {
    Fixture f;
    Popover p(f);
    p.show();
    p.view.settingsButton()->click();
    p.view.rulesList()->openRulesButton()->click();
    ASSERT_TRUE(p.press(Qt::Key_Comma, Qt::ControlModifier));
    ASSERT_TRUE(p.press(Qt::Key_Escape));
    // Three pairs of close and open, from the Settings button, the rules button and Ctrl+comma,
    // then the lone close of Escape.
    EXPECT_EQ(p.recorder.calls, (std::vector<std::string>{"close", "open general", "close", "open rules",
                                                          "close", "open general", "close"}));
    // Starts a fresh list, which shows that quitting emits no close of its own.
    p.recorder.calls.clear();
    p.view.quitButton()->click();
    ASSERT_TRUE(p.press(Qt::Key_Q, Qt::ControlModifier));
    EXPECT_EQ(p.recorder.calls, (std::vector<std::string>{"quit", "quit"}));
    EXPECT_EQ(p.view.settingsButton()->text(), "Settings\u2026");
    EXPECT_EQ(p.view.quitButton()->text(), "Quit");
}

TEST(PopoverView, ModeChooserWritesTheSetting) {
    Fixture f;
    Popover p(f);
    f.settings->setMode(PowerSession::Mode::display);
    // The setting reaches the picker here; the click below checks the opposite direction, from the
    // picker to the setting.
    EXPECT_EQ(p.view.modePicker()->selectedIndex(), 0);
    EXPECT_EQ(p.view.modePicker()->cellButton(1)->text(), "Display can sleep");
    p.view.modePicker()->cellButton(1)->click();
    EXPECT_EQ(f.settings->mode(), PowerSession::Mode::system);
    EXPECT_EQ(p.view.modePicker()->selectedIndex(), 1);
    EXPECT_EQ(p.view.modePicker()->accessibleName(), "Mode");
}

TEST(ActiveRulesListOnTheModel, UnknownBlockedAndPausedRules) {
    Fixture f;
    Rule held = f.displayRule();
    Rule unknown(Rule::Kind::powerAdapter);
    f.settings->setRules({held});
    ActiveRulesList list(*f.model, 4);

    // A rule the engine has not been told of yet shows as off.
    QList<Rule> withNew = f.settings->rules();
    // Added to the local copy only. The settings keep the one rule, so the engine has not heard of
    // this one.
    withNew.append(unknown);
    const auto status = [&](const Rule& r) { return f.model->rules().status(r); };
    // Builds the rows from its arguments alone, so the extra rule can be tried without touching
    // the list widget.
    const auto early = ActiveRulesList::content(withNew, status, 4);
    EXPECT_EQ(early.rows[1].status, RuleStatus::disabled);

    EXPECT_EQ(list.shownContent().rows[0].status, RuleStatus::active);
    // On battery below the threshold the guard blocks every rule.
    f.settings->setBatteryGuardEnabled(true);
    f.settings->setBatteryThreshold(20);
    // A charge of 10 is below the threshold of 20.
    f.sensors.power = {false, 10, false};
    f.sensors.send(SensorEvent::powerChanged());
    ASSERT_TRUE(f.model->rules().isBlocked());
    EXPECT_EQ(list.shownContent().rows[0].status, RuleStatus::blocked);

    // The charge stays at 10 and only the flags beside it change, so the block is lifted although
    // the charge is still below the threshold.
    f.sensors.power = {true, 10, true};
    f.sensors.send(SensorEvent::powerChanged());
    EXPECT_EQ(list.shownContent().rows[0].status, RuleStatus::active);
    // Stopping through the model pauses the holding rule, just as the main button does.
    f.model->stop();
    EXPECT_EQ(list.shownContent().rows[0].status, RuleStatus::paused);
}

namespace {

// The name goes into the image's file name and the failure messages; setUp runs on a fresh fixture
// before the popover is built.
struct GalleryCase {
    const char* name;
    std::function<void(Fixture&)> setUp;
};

// Sizes the view to its content and grabs it without showing a window. The palette comes first, so
// the image is drawn in the wanted appearance.
QImage render(PopoverView& view, Appearance appearance) {
    view.setPalette(test::themePalette(appearance));
    view.adjustSize();
    return view.grab().toImage();
}

} // namespace

TEST(PopoverGallery, RendersEveryStateInLightAndDark) {
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    const GalleryCase cases[] = {
        {"idle", [](Fixture&) {}},
        {"until-stopped",
         [](Fixture& f) {
             f.model->start(std::optional<double>{}, PowerSession::Mode::display,
                            PowerSession::Source::manual);
         }},
        {"timed",
         [](Fixture& f) {
             f.model->start(std::optional<double>(1800), PowerSession::Mode::display,
                            PowerSession::Source::manual);
             // 1800 - 600 leaves 1200 seconds, a countdown that is a third gone.
             f.advance(600);
         }},
        {"timed-hours",
         [](Fixture& f) {
             f.model->start(std::optional<double>(5400), PowerSession::Mode::display,
                            PowerSession::Source::manual);
         }},
        {"timed-day",
         [](Fixture& f) {
             // One second short of 24 hours, 23:59:59, the longest time that still fits within a
             // day.
             f.model->start(std::optional<double>(86399), PowerSession::Mode::system,
                            PowerSession::Source::manual);
         }},
        {"rule-leading",
         [](Fixture& f) {
             f.model->start(std::optional<double>(1200), PowerSession::Mode::display,
                            PowerSession::Source::manual);
             Rule waiting(Rule::Kind::appsRunning);
             waiting.apps = {AppRef{QStringLiteral("org.gnome.Builder"), QStringLiteral("Builder")}};
             f.settings->setRules({f.displayRule(), waiting});
         }},
        {"low-power",
         [](Fixture& f) {
             f.sensors.lowPower = true;
             f.sensors.send(SensorEvent::lowPowerModeChanged());
             f.model->start(std::optional<double>{}, PowerSession::Mode::system,
                            PowerSession::Source::manual);
         }},
        {"no-lock",
         [](Fixture& f) {
             // Set before the start, so the session begins with the provider already not holding.
             f.provider.setHolding(false);
             f.model->start(std::optional<double>{}, PowerSession::Mode::display,
                            PowerSession::Source::manual);
         }},
        {"until-row", [](Fixture& f) { f.model->select(f.model->untilChoice()); }},
        {"custom-row", [](Fixture& f) { f.model->select(DurationChoice::custom(90)); }},
    };
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const GalleryCase& c : cases) {
            // A new fixture for each image, so no session, rule or sensor value carries over from
            // the case before.
            Fixture f;
            c.setUp(f);
            Popover p(f);
            const QImage image = render(p.view, appearance);
            const QString suffix = appearance == Appearance::light ? "light" : "dark";
            ASSERT_TRUE(image.save(dir + "/popover-" + c.name + "-" + suffix + ".png"));
            EXPECT_EQ(image.width(), 320) << c.name;
            EXPECT_GT(image.height(), 480) << c.name;
            EXPECT_LT(image.height(), 760) << c.name;
            // The ground of the popover in the appearance's window colour.
            EXPECT_EQ(image.pixelColor(160, 8), Theme::windowBackground(appearance)) << c.name;
            // The main button: the accent capsule while off, the neutral one while on.
            const QPoint buttonCentre = p.view.primaryButton()->geometry().center();
            // Needs the layout made by render, since the geometry comes from there. The point lies
            // 100 pixels left of the centre, to meet the button's fill and not its text. Widget
            // coordinates fit the image as long as the grab has one pixel per unit.
            const QColor button = image.pixelColor(buttonCentre.x() - 100, buttonCentre.y());
            // While keep-awake is on, the light appearance is held to an exact fill; the dark one
            // is only required to differ from the accent.
            if (!f.power->isActive())
                EXPECT_EQ(button, Theme::accent(appearance)) << c.name;
            else if (appearance == Appearance::light)
                EXPECT_EQ(button, Theme::raisedFill(appearance)) << c.name;
            else
                EXPECT_NE(button, Theme::accent(appearance)) << c.name;
        }
    }
}
