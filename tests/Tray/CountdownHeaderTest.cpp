// SPDX-License-Identifier: MIT
#include "Tray/CountdownHeader.h"
#include "Blocks/CountdownRing.h"
#include "Style/Environment.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"
#include "Tray/PopoverView.h"

#include <QAccessible>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimeZone>
#include <RepaintedScreen.h>
#include <TestSupport.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

PowerSession manual(std::optional<double> length, PowerSession::Mode mode = PowerSession::Mode::display) {
    PowerSession s;
    s.id = QUuid::createUuid();
    s.mode = mode;
    s.start = t0;
    if (length) s.end = t0.addMSecs(qint64(*length * 1000));
    return s;
}

PowerSession ruleSession(const QString& reason, std::optional<double> length = std::nullopt) {
    PowerSession s = manual(length, PowerSession::Mode::system);
    s.source = PowerSession::Source::rule;
    s.reason = reason;
    s.ruleID = QUuid::createUuid();
    return s;
}

CountdownHeader::State state(std::vector<PowerSession> sessions, double secondsIn) {
    return {std::move(sessions), true, t0.addMSecs(qint64(secondsIn * 1000))};
}

} // namespace

TEST(CountdownHeader, NothingActive) {
    const CountdownHeader::State s{{}, false, t0};
    EXPECT_EQ(CountdownHeader::progress(s), 0);
    EXPECT_EQ(CountdownRing::shown(CountdownHeader::progress(s), s.isActive), 0);
    const auto c = CountdownHeader::centre(s);
    EXPECT_FALSE(c.showsCountdown);
    EXPECT_FALSE(c.owlAwake);
    EXPECT_FALSE(c.owlInAccent);
    EXPECT_EQ(CountdownHeader::title(s), "Your computer can sleep");
    EXPECT_EQ(CountdownHeader::subtitle(s), "No session or rule is active");
    EXPECT_FALSE(CountdownHeader::badge(s));
    EXPECT_EQ(CountdownHeader::accessibilitySummary(s), "Not keeping awake. Your computer sleeps normally.");
}

TEST(CountdownHeader, UntilStoppedInDisplayMode) {
    const auto s = state({manual(std::nullopt)}, 500);
    EXPECT_EQ(CountdownHeader::progress(s), 1);
    const auto c = CountdownHeader::centre(s);
    EXPECT_FALSE(c.showsCountdown);
    EXPECT_TRUE(c.owlAwake);
    EXPECT_TRUE(c.owlInAccent);
    EXPECT_EQ(CountdownHeader::title(s), "Keeping your computer awake");
    EXPECT_EQ(CountdownHeader::subtitle(s), "The display stays on");
    EXPECT_EQ(CountdownHeader::accessibilitySummary(s), "Keeping awake until stopped. The display stays on.");
}

TEST(CountdownHeader, ThirtyMinutesTenMinutesIn) {
    const auto s = state({manual(1800, PowerSession::Mode::system)}, 600);
    EXPECT_NEAR(CountdownHeader::progress(s), 2.0 / 3.0, 1e-9);
    const auto c = CountdownHeader::centre(s, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(c.showsCountdown);
    EXPECT_EQ(c.time, "20:00");
    // The end is 09:30 UTC, 10:30 in Berlin, in the locale's own writing (its space before "AM" differs
    // between Qt's releases).
    EXPECT_EQ(c.untilText, "until " + test::usClock(10, 30));
    EXPECT_TRUE(c.untilText.endsWith("AM"));
    EXPECT_EQ(CountdownHeader::subtitle(s), "The display can sleep");
    EXPECT_EQ(CountdownHeader::accessibilitySummary(s),
              "Keeping awake, 20 minutes left. The display can sleep.");
}

TEST(CountdownHeader, EndTimeFollowsTheLocaleClock) {
    const QDateTime end(QDate(2026, 3, 2), QTime(13, 5), QTimeZone::utc()); // 14:05 in Berlin
    EXPECT_EQ(CountdownHeader::endTimeText(end, QLocale(QLocale::German, QLocale::Germany)), "14:05");
    EXPECT_EQ(CountdownHeader::endTimeText(end, QLocale(QLocale::English, QLocale::UnitedStates)),
              test::usClock(14, 5));
    EXPECT_EQ(CountdownHeader::endTimeText(end, QLocale::c()), "14:05");
}

TEST(CountdownHeader, SpokenDurationRoundsUp) {
    struct Case {
        double length;
        double secondsIn;
        const char* spoken;
    } cases[] = {
        {7200, 1800.5, "Keeping awake, 1 hour, 30 minutes left. The display stays on."},
        {7200, 3599, "Keeping awake, 1 hour, 1 minute left. The display stays on."}, // 3601 s → 61 min
        {7200, 3600, "Keeping awake, 1 hour left. The display stays on."},
        {3600, 0.5, "Keeping awake, 60 minutes left. The display stays on."},
        {600, 554.2, "Keeping awake, 46 seconds left. The display stays on."},
        {600, 900, "Keeping awake, 0 seconds left. The display stays on."},
    };
    for (const Case& c : cases) {
        const auto s = state({manual(c.length)}, c.secondsIn);
        EXPECT_EQ(CountdownHeader::accessibilitySummary(s), c.spoken) << c.length << " " << c.secondsIn;
    }
}

TEST(CountdownHeader, LastMomentStillActiveKeepsTheSliver) {
    const auto s = state({manual(900)}, 905); // past the end, the deadline has not fired yet
    EXPECT_EQ(CountdownHeader::progress(s), 0);
    EXPECT_DOUBLE_EQ(CountdownRing::shown(CountdownHeader::progress(s), true), 0.002);
    EXPECT_EQ(CountdownHeader::centre(s).time, "0:00");
}

TEST(CountdownHeader, RuleLeadingWithAManualSessionOpen) {
    const auto s = state({ruleSession("Safari is running"), manual(1800)}, 60);
    EXPECT_EQ(CountdownHeader::subtitle(s), "Safari is running");
    EXPECT_EQ(CountdownHeader::badge(s), QString("+1"));
    EXPECT_FALSE(CountdownHeader::centre(s).showsCountdown);
    EXPECT_EQ(CountdownHeader::accessibilitySummary(s), "Keeping awake until stopped. Safari is running.");
    const auto three = state({ruleSession("A"), ruleSession("B"), manual(60)}, 0);
    EXPECT_EQ(CountdownHeader::badge(three), QString("+2"));
}

TEST(CountdownHeader, EndNotAfterStart) {
    for (double length : {0.0, -60.0}) {
        const auto s = state({manual(length)}, 0);
        EXPECT_EQ(CountdownHeader::progress(s), 0);
        EXPECT_DOUBLE_EQ(CountdownRing::shown(CountdownHeader::progress(s), true), 0.002);
        EXPECT_EQ(CountdownHeader::centre(s).time, "0:00");
    }
}

TEST(CountdownHeader, SpokenSummaryIsTheWholeElement) {
    CountdownHeader header;
    header.setState(state({manual(1800)}, 600));
    header.resize(288, header.sizeHint().height());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&header);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), "Keeping awake, 20 minutes left. The display stays on.");
    EXPECT_EQ(a->childCount(), 0);
}

TEST(CountdownRing, ShownShare) {
    struct Case {
        double progress;
        bool active;
        double shown;
    } cases[] = {{0, false, 0},    {0.7, false, 0}, {0, true, 0.002}, {0.001, true, 0.002},
                 {0.5, true, 0.5}, {1.4, true, 1},  {-1, true, 0.002}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CountdownRing::shown(c.progress, c.active), c.shown) << c.progress << c.active;
}

TEST(CountdownRing, SweepsInOneSecondOrJumpsUnderReduceMotion) {
    CountdownRing ring(1, true, 8);
    ring.resize(132, 132);
    ring.show();
    ring.setUp(0.5, true);
    EXPECT_TRUE(ring.isSweeping());
    test::spin(400);
    EXPECT_GT(ring.drawnShare(), 0.5);
    EXPECT_LT(ring.drawnShare(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !ring.isSweeping(); }, 2000));
    EXPECT_DOUBLE_EQ(ring.drawnShare(), 0.5);

    Environment reduced;
    reduced.reduceMotion = true;
    Environment::set(&ring, reduced);
    ring.setUp(0.25, true);
    EXPECT_FALSE(ring.isSweeping());
    EXPECT_DOUBLE_EQ(ring.drawnShare(), 0.25);
}

// The sweep draws a frame per half device pixel of the head's travel, between one and sixty a second.
TEST(CountdownRing, SweepFramesFollowTheHeadsTravel) {
    const struct {
        double share;
        double side;
        int interval;
    } cases[] = {
        {0.5, 132, 16},           // the jump of a start: the screen's rate
        {-0.5, 132, 16},          // the same backwards
        {1.0 / 60, 132, 72},      // a minute's session, 6.9 px a second
        {1.0 / 60, 264, 36},      // the same at scale 2
        {1.0 / 900, 132, 1000},   // a quarter of an hour: under a pixel a second, one frame
        {1.0 / 28800, 198, 1000}, // eight hours at scale 1.5
        {0, 132, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountdownRing::frameInterval(c.share, c.side), c.interval) << c.share << " " << c.side;
}

namespace {
// The union of what a widget is asked to paint.
struct PaintProbe : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};
} // namespace

// A second of a long countdown repaints inside the ring (its arc, the time's line), never the title block.
TEST(CountdownHeader, ASecondOfTheCountdownRepaintsOnlyWhatChanged) {
    CountdownHeader header;
    header.resize(288, header.sizeHint().height());
    header.setState(state({manual(3600)}, 600));
    header.show();
    ASSERT_TRUE(test::waitUntil([&] { return header.isVisible(); }, 2000));
    test::spin(300);
    PaintProbe headerProbe;
    header.installEventFilter(&headerProbe);
    header.setState(state({manual(3600)}, 601));
    ASSERT_TRUE(test::waitUntil([&] { return !header.ring()->isSweeping(); }, 3000));
    test::spin(1200); // the digits' roll settles
    const QRect ringArea = header.ring()->geometry();
    EXPECT_FALSE(headerProbe.painted.isEmpty());
    EXPECT_TRUE(QRegion(ringArea).contains(headerProbe.painted.boundingRect()))
        << headerProbe.painted.boundingRect().x() << "," << headerProbe.painted.boundingRect().y() << " "
        << headerProbe.painted.boundingRect().width() << "x" << headerProbe.painted.boundingRect().height();
}

// On a 132-point ring with an 8-point stroke the stroke's middle runs on a circle of radius 62 around
// (66, 66); a stretch's bounds hold its round caps, 4 points each way.
TEST(CountdownRing, ArcBoundsHoldTheStretchWithItsCaps) {
    const QRectF ring(0, 0, 132, 132);
    const struct {
        double from, to;
        QRectF bounds;
    } cases[] = {
        {0, 0.25, {62, 0, 70, 70}},            // the top to 3 o'clock, clockwise
        {0.25, 0, {62, 0, 70, 70}},            // either order
        {0.5, 0.5, {62, 124, 8, 8}},           // the head alone at 6 o'clock
        {0.2, 0.8, {0, 42.84, 132, 89.16}},    // past the right, the bottom and the left, not the top
        {0, 1, {0, 0, 132, 132}},              // the whole circle
        {0.95, 1.4, {42.84, 0, 27.16, 11.03}}, // beyond a full circle counts as full
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const QRectF b = CountdownRing::arcBounds(ring, c.from, c.to, 8);
        EXPECT_NEAR(b.left(), c.bounds.left(), 0.01);
        EXPECT_NEAR(b.top(), c.bounds.top(), 0.01);
        EXPECT_NEAR(b.right(), c.bounds.right(), 0.01);
        EXPECT_NEAR(b.bottom(), c.bounds.bottom(), 0.01);
    }
    EXPECT_TRUE(CountdownRing::arcBounds(ring, 0, 0, 8).isEmpty());
}

namespace {
// The largest difference of a channel between two pictures of the 132-point ring, over the pixels within
// reach of the middle of its stroke (radius 62).
int largestDifference(const QImage& a, const QImage& b, double reach = 66) {
    return test::largestDifference(a, b, [&](const QPointF& point) {
        return std::abs(QLineF(QPointF(66, 66), point).length() - 62) <= reach;
    });
}
} // namespace

// A second of a countdown repaints the stretch the arc's head crossed, and the whole arc only once its
// gradient has drifted by a visible step: a short session's often, a long one's never. What is left
// alone still shows what a repaint of everything would, at any scale.
TEST(CountdownRing, RepaintsTheHeadsStretchAndTheWholeArcOnlyWhenItsColoursMoved) {
    const struct {
        double scale;
        double sessionSeconds;
        double progress;
        int seconds;
        int fewestWhole, mostWhole; // repaints of the whole arc in those seconds
    } cases[] = {
        {1, 900, 0.5, 30, 4, 12}, {1.5, 900, 0.5, 30, 4, 12}, {2, 60, 0.3, 5, 5, 5},
        {1.5, 60, 0.1, 4, 4, 4},  {2, 28800, 0.9, 4, 0, 0},   {1, 28800, 0.02, 4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << ", " << c.sessionSeconds << " s at " << c.progress);
        CountdownRing ring(c.progress, true, 8);
        ring.resize(132, 132);
        Environment reduced; // the arc jumps a second at a time, with no sweep to wait for
        reduced.reduceMotion = true;
        Environment::set(&ring, reduced);
        ring.show();
        ASSERT_TRUE(test::waitUntil([&] { return ring.isVisible(); }, 2000));
        test::spin(100);
        test::RepaintedScreen screen(ring, c.scale);
        int wholeRepaints = 0;
        double progress = c.progress;
        for (int second = 0; second < c.seconds; ++second) {
            const double before = progress;
            progress -= 1 / c.sessionSeconds;
            ring.setUp(progress, true);
            ASSERT_TRUE(test::waitUntil([&] { return !screen.pending.isEmpty(); }, 2000));
            const QRect repainted = screen.catchUp().boundingRect();
            const QRectF area(ring.rect());
            const QRect stretch = CountdownRing::arcBounds(area, before, progress, 8).toAlignedRect();
            const QRect arc = CountdownRing::arcBounds(area, 0, before, 8).toAlignedRect();
            if (stretch.adjusted(-3, -3, 3, 3).contains(repainted)) continue;
            ++wholeRepaints;
            EXPECT_TRUE(arc.adjusted(-3, -3, 3, 3).contains(repainted)) << "the track is left alone";
        }
        // The curve from the last quarter of the circle to the head is flattened anew for each head
        // position, so its antialiased edges differ by a few steps of colour from one whole repaint to
        // the next as well (a stale head would differ by a hundred); inside the stroke only the
        // gradient's drift is left.
        const QImage whole = test::RepaintedScreen::render(ring, c.scale);
        EXPECT_LE(largestDifference(screen.image, whole), 16);
        EXPECT_LE(largestDifference(screen.image, whole, 2), 2);
        EXPECT_GE(wholeRepaints, c.fewestWhole);
        EXPECT_LE(wholeRepaints, c.mostWhole);
    }
}

// The digits that change roll in their own columns: a second that changes the last digit repaints
// that digit's column of the ring's hollow, not the whole time.
TEST(CountdownHeader, ANewSecondRepaintsTheColumnsOfTheDigitsThatChange) {
    CountdownHeader header;
    header.resize(288, header.sizeHint().height());
    header.setState(state({manual(3600)}, 601)); // 59:59
    header.show();
    ASSERT_TRUE(test::waitUntil([&] { return header.isVisible(); }, 2000));
    test::spin(300);
    QWidget* centre = nullptr;
    for (QWidget* child : header.findChildren<QWidget*>())
        if (child != header.ring() && child->geometry() == header.ring()->geometry()) centre = child;
    ASSERT_NE(centre, nullptr);
    PaintProbe probe;
    centre->installEventFilter(&probe);
    header.setState(state({manual(3600)}, 602)); // 59:58
    ASSERT_TRUE(test::waitUntil([&] { return !header.ring()->isSweeping(); }, 3000));
    test::spin(600); // the digits' roll settles
    const CountdownHeader::CentreLayout l = CountdownHeader::centreLayout("59:58", QRectF(centre->rect()));
    const QFontMetricsF m(l.timeFont);
    const double lastDigit = l.timeText.right() - m.horizontalAdvance("8");
    // Frames of the ring's head repaint the band of the ring under it too; the time's text is what counts.
    const QRect text = l.timeText.toAlignedRect().adjusted(-6, 0, 6, 0);
    const QRect painted = (probe.painted & text).boundingRect();
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_GE(painted.left(), lastDigit - 4) << painted.left();
    EXPECT_LE(painted.right(), l.timeText.right() + 4) << painted.right();
}

TEST(CountdownRing, ArcStartsAtTopAndGrowsClockwise) {
    // A quarter arc: drawn in the top-right quadrant, nothing of it in the top-left one.
    QImage image(132, 132, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        CountdownRing::paint(p, QRectF(0, 0, 132, 132), 0.25, 8, Appearance::light);
    }
    const QColor accent = Theme::accent(Appearance::light);
    const QColor right = image.pixelColor(66 + 44, 66 - 44); // 45° clockwise from the top, on the stroke
    const QColor left = image.pixelColor(66 - 44, 66 - 44);
    EXPECT_LT(std::abs(right.hue() - accent.hue()), 12);
    EXPECT_GT(right.alpha(), 200);
    EXPECT_LT(left.alpha(), 200); // only the track there
    // Faint at the start, opaque at the end.
    const QColor start = image.pixelColor(70, 4);
    const QColor end = image.pixelColor(128, 62);
    EXPECT_LT(start.alphaF() * start.saturationF(), end.alphaF() * end.saturationF());
}

TEST(CountdownHeader, RendersTheStatesOffscreen) {
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    struct Case {
        const char* name;
        CountdownHeader::State state;
    } cases[] = {
        {"header-idle", {{}, false, t0}},
        {"header-timed", state({manual(1800)}, 600)},
        {"header-rule", state({ruleSession("Safari is running"), manual(600)}, 0)},
    };
    for (const Case& c : cases) {
        CountdownHeader header;
        header.setState(c.state);
        header.resize(288, header.sizeHint().height());
        const QImage image = header.grab().toImage();
        EXPECT_EQ(image.size(), QSize(288, header.sizeHint().height()));
        // The ring's track crosses the top centre, below the 20-point padding.
        EXPECT_NE(image.pixelColor(144, 24), image.pixelColor(144, 2)) << c.name;
        image.save(dir + "/" + c.name + ".png");
    }
}

TEST(CountdownHeader, TheTimeFitsInsideTheRingsInnerCircle) {
    const QRectF square(0, 0, CountdownHeader::ringSide, CountdownHeader::ringSide);
    const double inner = CountdownHeader::ringSide / 2.0 - 8; // the 8-point stroke lies inside the frame
    for (const QString time : {"23:59:59", "1:30:00", "1:09:27", "59:59", "0:00"}) {
        SCOPED_TRACE(time.toStdString());
        const CountdownHeader::CentreLayout l = CountdownHeader::centreLayout(time, square);
        const QFontMetricsF m(l.timeFont);
        // The rectangle holds the whole text in the font it is drawn in.
        EXPECT_GE(l.timeText.width() + 0.01, m.horizontalAdvance(time));
        EXPECT_GE(l.timeText.height() + 0.01, m.ascent() + m.descent());
        for (const QPointF corner :
             {l.timeText.topLeft(), l.timeText.topRight(), l.timeText.bottomLeft(), l.timeText.bottomRight()})
            EXPECT_LE(QLineF(square.center(), corner).length(), inner);
        EXPECT_GE(l.timeFont.pixelSize(), 14);
        // The owl above and the end time below keep their places in the circle too.
        EXPECT_LE(l.owl.bottom(), l.timeText.top());
        EXPECT_LE(l.timeText.bottom(), l.untilBox.top());
        EXPECT_LE(l.untilWidth, 2 * inner);
    }
    // A time that fits keeps the full size.
    EXPECT_EQ(CountdownHeader::centreLayout("20:00", square).timeFont.pixelSize(), 28);
}

TEST(CountdownHeader, RollingDigitsNeverOverlap) {
    const QRectF square(0, 0, CountdownHeader::ringSide, CountdownHeader::ringSide);
    const QFontMetricsF m(CountdownHeader::centreLayout("1:30:00", square).timeFont);
    EXPECT_EQ(CountdownHeader::digitRoll(0, m.height()).outgoing, 0);
    EXPECT_EQ(CountdownHeader::digitRoll(1, m.height()).incoming, 0);
    for (const double t : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        const CountdownHeader::DigitRoll roll = CountdownHeader::digitRoll(t, m.height());
        EXPECT_GT(roll.outgoing, 0) << t; // down and out
        EXPECT_LT(roll.incoming, 0) << t; // in from above
        // The incoming digit's lowest ink stays above the outgoing digit's highest.
        EXPECT_LE(roll.incoming + m.descent(), roll.outgoing - m.ascent() + 1e-9) << t;
    }
}

TEST(CountdownRing, AFullRingShowsNoSeamAtTheTop) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QImage image(132, 132, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        CountdownRing::paint(p, QRectF(image.rect()), 1.0, 8, appearance);
        p.end();
        // Either side of 12 o'clock, in the middle of the stroke.
        const QColor left = image.pixelColor(66 - 2, 4), right = image.pixelColor(66 + 2, 4);
        EXPECT_NEAR(left.alphaF(), right.alphaF(), 0.05);
        EXPECT_NEAR(left.redF(), right.redF(), 0.05);
        EXPECT_NEAR(left.greenF(), right.greenF(), 0.05);
    }
}

TEST(CountdownHeader, SessionsWithoutAnyLockSayTheComputerCannotBeKeptAwakeInFull) {
    CountdownHeader::State s = state({manual(std::nullopt)}, 60);
    s.holdsNothing = true;
    EXPECT_EQ(CountdownHeader::title(s), "Cannot keep your computer awake");
    EXPECT_EQ(CountdownHeader::subtitle(s), "No power service answered");
    EXPECT_EQ(CountdownHeader::accessibilitySummary(s),
              "The computer cannot be kept awake: no power service answered.");
    // Neither line is cut short in the popover: its content width less the header's side padding.
    const double room = PopoverView::width - 32 - 2 * 12;
    EXPECT_LE(QFontMetricsF(textFont(TextStyle::headline)).horizontalAdvance(CountdownHeader::title(s)),
              room);
    EXPECT_LE(QFontMetricsF(textFont(TextStyle::subheadline)).horizontalAdvance(CountdownHeader::subtitle(s)),
              room);
    // A lock held again: the usual words.
    s.holdsNothing = false;
    EXPECT_EQ(CountdownHeader::title(s), "Keeping your computer awake");
    EXPECT_EQ(CountdownHeader::subtitle(s), "The display stays on");
}
