// SPDX-License-Identifier: MIT
#include "Tray/CountdownHeader.h"

#include "Blocks/CountdownRing.h"
#include "Engine/AppModel.h"
#include "Engine/RulesEngine.h"
#include "Engine/SettingsStore.h"
#include "Engine/TimeTexts.h"
#include "Style/Environment.h"
#include "Style/Motion.h"
#include "Style/Surface.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"
#include "Style/WakeOwlShape.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Shows the leading session as a ring with a countdown or an owl in its centre, above a title and
// a subtitle that the header paints itself. A State arrives through setState, and static functions
// derive the progress, the centre and the texts from it alone, which keeps the picture and the
// spoken summary in step. The ring and the centre are child widgets that repaint themselves, so a
// plain second of the countdown leaves the texts untouched. The centre caches its layout and
// glyphs, narrows its repaints to the digits that change and skips what the repainted rectangle
// misses.
constexpr double topPadding = 20;
constexpr double bottomPadding = 16;
constexpr double stackSpacing = 12;
constexpr double textSpacing = 3;
constexpr double sidePadding = 12;
constexpr double badgeGap = 6;
constexpr double owlSide = 22;
constexpr int timeSize = 28;
constexpr int smallestTimeSize = 14;

// An end already passed gives 0, not a negative time; 90500 ms left give 90.5. A session without
// an end gives 0 too, so both callers test for the end first.
double remainingSeconds(const PowerSession& session, const QDateTime& now) {
    if (!session.end) return 0;
    return std::max(0.0, now.msecsTo(*session.end) / 1000.0);
}

QFont titleFont() {
    return textFont(TextStyle::headline);
}
QFont subtitleFont() {
    return textFont(TextStyle::subheadline);
}
QFont badgeFont() {
    return textFont(TextStyle::caption, {QFont::DemiBold});
}
QFont timeFont(int pixelSize = timeSize) {
    QFont f = textFont(TextStyle::title, {QFont::DemiBold, true, true});
    // The pixel size replaces the one of the title style, which lets centreLayout step it down
    // until the time fits.
    f.setPixelSize(pixelSize);
    return f;
}
QFont untilFont() {
    return textFont(TextStyle::caption);
}

// The whole header is read as one element: its summary, nothing of its parts.
class SummaryAccessible : public QAccessibleWidget {
  public:
    explicit SummaryAccessible(CountdownHeader* header)
        : QAccessibleWidget(header, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return {};
        // Built from the header's state at each request, so no stored name can go stale.
        return CountdownHeader::accessibilitySummary(static_cast<CountdownHeader*>(widget())->state());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* headerAccessible(const QString&, QObject* object) {
    // Qt asks an installed factory about objects of other classes too; a null answer leaves those
    // to the other factories.
    if (auto* header = dynamic_cast<CountdownHeader*>(object)) return new SummaryAccessible(header);
    return nullptr;
}

} // namespace

// The ring's centre: the countdown (owl, time, end time) or the large owl. A change between the two
// fades; a new second rolls the changed digits, or cross-fades them under Reduce Motion.
class CountdownHeader::CentreView : public QWidget {
  public:
    explicit CentreView(QWidget* parent)
        : QWidget(parent), swap(new Motion(std::nullopt, this)),
          tick(new Motion(Animation::spring(0.3, 0.85), this)), owl(new Motion(Theme::owlSpring(), this)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(swap, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            swapFade = v.toDouble();
            update();
        });
        // A new second changes only the time's line.
        connect(tick, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            tickFade = v.toDouble();
            // A skipped frame leaves tickPainted as it was, so small steps add up until together
            // they are visible.
            if (!showsChangeSince(tickPainted)) return;
            tickPainted = tickFade;
            if (framed) framed();
            // A text of another length can get another font size, which moves the owl and the end
            // time as well, so the whole view is repainted then.
            if (previousTime.size() == now.time.size())
                update(rollingPart());
            else
                update();
        });
        connect(owl, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            openness = v.toDouble();
            update();
        });
    }

    // Called with each frame of the roll, before it is painted.
    std::function<void()> framed;

    // Chooses the motions for a new centre: a fade when it switches between countdown and large
    // owl, a roll when only the time moves on, and the lids when the owl wakes or sleeps. The
    // choices compare against now, so now is replaced only after them.
    void setCentre(const Centre& next, bool isActive) {
        const bool reduce = Environment::of(this).reduceMotion;
        // A view not on screen yet shows its state at once; there is nothing to move from.
        if (!hasCentre || !isVisible()) {
            now = next;
            hasCentre = true;
            openness = next.owlAwake ? 1 : 0;
            accent = isActive;
            swap->stop();
            tick->stop();
            owl->stop();
            // Stopped motions send no further values, so both fades are set to their end here; a
            // fade left halfway would keep the old content showing.
            swapFade = tickFade = 1;
            update();
            return;
        }
        if (next == now && accent == isActive) return;
        if (next.showsCountdown != now.showsCountdown) {
            // The outgoing centre is kept whole, because paintEvent draws it at 1 - swapFade until
            // the fade is over.
            before = now;
            swapFade = 0;
            swap->animate(0.0, 1.0, reduce);
        } else if (next.showsCountdown && next.time != now.time) {
            previousTime = now.time;
            tickFade = tickPainted = 0;
            tickReduced = reduce;
            const CentreLayout& old = layoutFor(previousTime);
            // layoutFor returns a reference to its single cached layout, and the call for the new
            // time overwrites it, so the old rectangle and font are copied first.
            const QRectF oldText = old.timeText;
            const QFont oldFont = old.timeFont;
            const CentreLayout& l = layoutFor(next.time);
            // With equal length, font and rectangle, only the columns that differ need repainting.
            // A cross-fade redraws every character, which is why Reduce Motion rules this out.
            rollKeepsColumns = !reduce && previousTime.size() == next.time.size() && oldFont == l.timeFont &&
                               oldText == l.timeText;
            tick->animate(0.0, 1.0, reduce);
        }
        // The lids start from where they are now, so a change of state in the middle of their
        // motion turns them around without a jump.
        if (next.owlAwake != now.owlAwake) owl->animate(openness, next.owlAwake ? 1.0 : 0.0, reduce);
        const bool onlyTheTime = next.showsCountdown && now.showsCountdown && accent == isActive &&
                                 next.untilText == now.untilText && next.owlAwake == now.owlAwake &&
                                 next.time.size() == now.time.size();
        // rollingPart compares previousTime with now.time, so the new centre must be in place
        // before it is called, but not before onlyTheTime has been worked out.
        now = next;
        accent = isActive;
        if (onlyTheTime)
            update(rollingPart());
        else
            update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        // Kept for the paint helpers, which compare their own areas with it.
        dirty = event->rect();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance a = Environment::of(this).appearance;
        if (swapFade < 1) paintCentre(p, before, 1 - swapFade, a);
        paintCentre(p, now, swapFade, a);
    }

  private:
    // The time's text on its line, a little wider each way for the glyphs' antialiased edges: it lies
    // inside the ring's inner circle, so the ring has nothing to redraw for it.
    QRect timeLine() { return timeLine(layoutFor(now.time)); }
    static QRect timeLine(const CentreLayout& l) {
        return QRectF(l.timeText.left(), l.timeBox.top(), l.timeText.width(), l.timeBox.height())
            .toAlignedRect()
            .adjusted(-3, -1, 3, 1);
    }

    // Whether the roll, or its cross-fade, shows a change since the frame painted at progress painted:
    // the digits' opacity follows the progress, and a step of 1/255 of it comes before half a device
    // pixel of their travel at any size the time is drawn in. The spring's slow tail waits for its
    // last frame.
    bool showsChangeSince(double painted) const {
        const double shown = std::clamp(tickFade, 0.0, 1.0); // an overshoot of the spring is drawn at 1
        // From a painted 0.500, a step to 0.503 is 0.765 of an opacity level and is skipped; 0.504
        // gives 1.02 and is painted. The exact end is painted however small its step, so the roll
        // cannot stop just short of it.
        return tickFade == 1 || std::abs(shown - std::clamp(painted, 0.0, 1.0)) * 255 >= 1;
    }

    // What a roll changes: the columns of the characters that differ, where the two texts fill the line
    // alike and no cross-fade runs over the ones that stay; the whole line otherwise.
    QRect rollingPart() {
        const CentreLayout& l = layoutFor(now.time);
        if (!rollKeepsColumns || previousTime.size() != now.time.size()) return timeLine(l);
        const std::vector<double>& x = columns(l, now.time);
        // Starts empty and grows by each differing column. From 12:34 to 12:33 it is the last
        // column alone; from 12:00 to 11:59 it runs from the second character to the end, with the
        // unchanged colon inside it.
        QRectF part;
        for (qsizetype i = 0; i < now.time.size(); ++i)
            if (now.time[i] != previousTime[i])
                part |=
                    QRectF(l.timeText.left() + x[i], l.timeBox.top(), x[i + 1] - x[i], l.timeBox.height());
        return part.toAlignedRect().adjusted(-3, -1, 3, 1);
    }

    // Where each character of the time starts on its line, and where the last one ends: measured once
    // per text, not in every frame of the roll.
    const std::vector<double>& columns(const CentreLayout& l, const QString& text) {
        if (text != columnsText || l.timeFont != columnsFont) {
            const QFontMetricsF m(l.timeFont);
            columnStarts.clear();
            // Counting up to and including the size gives one entry more than there are
            // characters, so x[i + 1] - x[i] is a width for the last one too.
            for (qsizetype i = 0; i <= text.size(); ++i)
                columnStarts.push_back(m.horizontalAdvance(text.left(i)));
            columnsText = text;
            columnsFont = l.timeFont;
        }
        return columnStarts;
    }

    // One character of the rolling time, shaped once per font.
    const QStaticText& glyph(QChar c, const QFont& font) {
        // The prepared texts belong to one font, so another font empties the cache.
        if (font != glyphFont) {
            glyphs.clear();
            glyphFont = font;
        }
        auto it = glyphs.find(c);
        if (it == glyphs.end()) {
            QStaticText text{QString(c)};
            text.setTextFormat(Qt::PlainText);
            // paintTime sets this same font on its painter, so drawing can use the prepared layout
            // as it is.
            text.prepare(QTransform(), font);
            it = glyphs.insert(c, text);
        }
        return *it;
    }

    // The layout changes with the time's text only, and the owl's outline with its place: both are
    // kept from one frame to the next.
    const CentreLayout& layoutFor(const QString& time) {
        if (time != laidOutTime || size() != laidOutSize) {
            laidOut = centreLayout(time, QRectF(rect()));
            laidOutTime = time;
            laidOutSize = size();
        }
        return laidOut;
    }
    const QPainterPath& owlOutline(const QRectF& box) {
        if (box != owlBox) {
            owlBox = box;
            owlPath = WakeOwlShape{1}.path(box);
        }
        return owlPath;
    }

    void paintCentre(QPainter& p, const Centre& c, double opacity, Appearance a) {
        if (opacity <= 0) return;
        p.save();
        p.setOpacity(opacity);
        if (c.showsCountdown)
            paintCountdown(p, c, a);
        else
            paintOwl(p, c, a);
        p.restore();
    }

    void paintOwl(QPainter& p, const Centre& c, Appearance a) {
        QRectF box(0, 0, 62, 62);
        box.moveCenter(QRectF(rect()).center());
        const QColor colour = c.owlInAccent ? Theme::accent(a) : Theme::tertiary(a);
        // The moving openness belongs to the current owl. During a fade, an outgoing owl in the
        // other state is drawn fully open or fully closed, so it does not follow lids that are not
        // its own.
        p.fillPath(WakeOwlShape{c.owlAwake == now.owlAwake ? openness : (c.owlAwake ? 1.0 : 0.0)}.path(box),
                   colour);
    }

    void paintCountdown(QPainter& p, const Centre& c, Appearance a) {
        const CentreLayout l = layoutFor(c.time);
        // A new second repaints the time's line alone, a frame of the ring's head a part of its band:
        // what lies outside the repainted part stays as it is.
        if (dirty.intersects(l.owl.toAlignedRect())) p.fillPath(owlOutline(l.owl), Theme::accent(a));
        if (dirty.intersects(timeLine(l))) paintTime(p, l, c.time, Theme::labelColor(a));
        // untilBox is as wide as the square, so the test uses the narrower width the text may
        // fill; a repaint at the ring's side then draws no text.
        QRectF until(0, l.untilBox.top(), l.untilWidth, l.untilBox.height());
        until.moveCenter(l.untilBox.center());
        if (!dirty.intersects(until.toAlignedRect())) return;
        const QFontMetricsF untilMetrics(untilFont());
        p.setFont(untilFont());
        p.setPen(Theme::secondary(a));
        p.drawText(l.untilBox, Qt::AlignCenter,
                   untilMetrics.elidedText(c.untilText, Qt::ElideRight, l.untilWidth));
    }

    // The counting-down transition: each digit that changed rolls down and out of the time's line while
    // its successor rolls in from above. A cross-fade under Reduce Motion, or when the text changed length.
    void paintTime(QPainter& p, const CentreLayout& l, const QString& text, const QColor& colour) {
        const QRectF& box = l.timeBox;
        const QFontMetricsF m(l.timeFont);
        p.setFont(l.timeFont);
        p.setPen(colour);
        // A spring that overshoots 1 counts as arrived and gets the plain text.
        const bool rolling = tickFade < 1;
        if (!rolling) {
            p.drawText(box, Qt::AlignCenter, text);
            return;
        }
        if (tickReduced || previousTime.size() != text.size()) {
            p.save();
            // Multiplied by the painter's opacity, so that a fade of the whole centre still holds.
            // At an outer 0.5 and a tickFade of 0.25 the old time gets 0.375 and the new one
            // 0.125.
            p.setOpacity(p.opacity() * (1 - tickFade));
            p.drawText(box, Qt::AlignCenter, previousTime);
            p.restore();
            p.save();
            p.setOpacity(p.opacity() * tickFade);
            p.drawText(box, Qt::AlignCenter, text);
            p.restore();
            return;
        }
        // Static text is placed by its top left corner, so the vertical centring that AlignCenter
        // does for the resting text is worked out by hand, and the digits do not jump when the
        // roll ends.
        const double top = box.top() + (box.height() - m.height()) / 2;
        const double t = std::clamp(tickFade, 0.0, 1.0);
        const DigitRoll roll = digitRoll(t, m.height());
        const std::vector<double>& x = columns(l, text);
        p.save();
        // Cuts the rolling digits at the edges of their line; without it they would run over the
        // owl above and the end time below.
        p.setClipRect(box);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QPointF at(l.timeText.left() + x[i], top);
            const QStaticText& now = glyph(text[i], l.timeFont);
            if (text[i] == previousTime[i]) {
                // An unchanged character outside the repainted part is still on screen and needs
                // no drawing.
                if (dirty.intersects(QRectF(at, now.size()).toAlignedRect())) p.drawStaticText(at, now);
                continue;
            }
            const double base = p.opacity();
            // The two digits share one column and trade opacity, at 0.25 three quarters for the
            // old and one quarter for the new. The base is put back afterwards so that the next
            // character does not inherit the fade.
            p.setOpacity(base * (1 - t));
            p.drawStaticText(at + QPointF(0, roll.outgoing), glyph(previousTime[i], l.timeFont));
            p.setOpacity(base * t);
            p.drawStaticText(at + QPointF(0, roll.incoming), now);
            p.setOpacity(base);
        }
        p.restore();
    }

    QRect dirty;
    std::vector<double> columnStarts;
    QString columnsText;
    QFont columnsFont;
    QHash<QChar, QStaticText> glyphs;
    QFont glyphFont;
    bool rollKeepsColumns = false;
    CentreLayout laidOut;
    QString laidOutTime;
    QSize laidOutSize;
    QRectF owlBox;
    QPainterPath owlPath;
    Centre now;
    // The outgoing centre, of use only while swapFade is below 1.
    Centre before;
    bool hasCentre = false;
    bool accent = false;
    // The time rolling out. It keeps its value after the roll, so tickFade decides whether it is
    // drawn.
    QString previousTime;
    bool tickReduced = false;
    double swapFade = 1;
    // Progress of the roll, at rest at 1; the spring may carry it past 1 for some frames.
    double tickFade = 1;
    double tickPainted = 1; // the roll's progress in the last frame asked for
    // How far the lids are open, from 0 for closed to 1 for open.
    double openness = 0;
    Motion* swap;
    Motion* tick;
    Motion* owl;
};

CountdownHeader::CountdownHeader(QWidget* parent) : QWidget(parent) {
    build();
}

// The children and motions must exist before the first refresh, because setState hands its values
// straight to them.
CountdownHeader::CountdownHeader(AppModel& model, QWidget* parent) : QWidget(parent), model(&model) {
    build();
    refreshFromModel();
    connect(&model, &AppModel::stateChanged, this, [this] { refreshFromModel(); });
    connect(&model.power(), &PowerAssertionManager::stateChanged, this, [this] { refreshFromModel(); });
}

CountdownHeader::~CountdownHeader() = default;

CountdownHeader::State CountdownHeader::State::of(AppModel& model) {
    // The time is read along with the sessions, so all that is derived from one State uses the
    // same now.
    return {model.power().sessions(), model.power().isActive(), model.now(), model.power().holdsNothing()};
}

void CountdownHeader::refreshFromModel() {
    if (model) setState(State::of(*model));
}

void CountdownHeader::build() {
    // The factory serves the whole process, and the static makes the first header install it once.
    static const bool installed = [] {
        QAccessible::installFactory(headerAccessible);
        return true;
    }();
    (void)installed;
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ringView = new CountdownRing(0, false, ringLineWidth, this);
    ringView->setFixedSize(ringSide, ringSide);
    // Created after the ring and of the same size, so as the later sibling it lies on top of it.
    centreView = new CentreView(this);
    centreView->setFixedSize(ringSide, ringSide);
    // The ring's sweep and the digits' roll run in the same second: one paint for the frames of both.
    centreView->framed = [this] { ringView->shareFrame(); };
    titleMotion = new Motion(std::nullopt, this);
    connect(titleMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        titleFade = v.toDouble();
        update();
    });
    // current is still the default state, and setState returns early for an equal one, so the
    // centre gets its first content here.
    centreView->setCentre(centre(current), current.isActive);
    setFixedHeight(sizeHint().height());
    layoutChildren();
}

// Takes a new snapshot: it starts or ends the fade of the texts, then passes the derived values to
// the ring and the centre. The comparisons need the old state, so current is replaced only after
// them.
void CountdownHeader::setState(const State& state) {
    if (state == current) return;
    if (state.isActive != current.isActive && isVisible()) {
        // Only a change between active and inactive fades the texts. The old state is kept so that
        // paintEvent can draw its title fading out under the new one.
        faded = current;
        titleFade = 0;
        titleMotion->animate(0.0, 1.0, Environment::of(this).reduceMotion);
    }
    // A hidden header has nothing to fade, so a fade still running is ended and the next showing
    // starts with the final texts.
    if (!isVisible()) {
        titleMotion->stop();
        titleFade = 1;
    }
    const bool textsChange = titleMotion->state() == QAbstractAnimation::Running ||
                             state.isActive != current.isActive || title(state) != title(current) ||
                             subtitle(state) != subtitle(current) || badge(state) != badge(current);
    current = state;
    ringView->setUp(progress(state), state.isActive);
    centreView->setCentre(centre(state), state.isActive);
    // A second of the countdown changes the ring and its centre, which redraw themselves.
    if (textsChange) update();
    // SummaryAccessible works the name out on request, so a client has to be told that it changed.
    // Without an active client the event is spared.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// The share of the session still left: 900 seconds of 3600 give 0.25. No session gives 0 and one
// without an end gives a full ring. A length of zero or less gives 0 before the division, and the
// clamp covers a clock before the start or past the end.
double CountdownHeader::progress(const State& s) {
    const PowerSession* lead = s.leading();
    if (!lead) return 0;
    if (!lead->end) return 1;
    const double total = lead->start.msecsTo(*lead->end) / 1000.0;
    if (total <= 0) return 0;
    return std::clamp(s.now.msecsTo(*lead->end) / 1000.0 / total, 0.0, 1.0);
}

QString CountdownHeader::endTimeText(const QDateTime& end, const QLocale& locale) {
    return clockTimeText(end, locale);
}

// Tries font sizes from 28 down to 14 until the time fits inside the ring. Each size changes the
// height of the stack, so the owl, the time and the end time are placed anew in each pass.
CountdownHeader::CentreLayout CountdownHeader::centreLayout(const QString& time, const QRectF& square) {
    const QPointF centre = square.center();
    const double radius = std::min(square.width(), square.height()) / 2 - ringLineWidth;
    const auto inside = [&](const QRectF& r) {
        // A circle is convex, so a rectangle lies inside it when its four corners do.
        for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            if (QLineF(centre, corner).length() > radius) return false;
        return true;
    };
    const QFontMetricsF untilMetrics(untilFont());
    CentreLayout l;
    for (int size = timeSize;; --size) {
        l.timeFont = timeFont(size);
        const QFontMetricsF m(l.timeFont);
        // With a time line of 34 and an end line of 14 this is 22 + 1 + 3 + 34 + 3 + 14 = 77, so
        // the stack starts 38.5 above the centre.
        const double height = owlSide + 1 + textSpacing + m.height() + textSpacing + untilMetrics.height();
        double y = centre.y() - height / 2;
        l.owl = QRectF(centre.x() - owlSide / 2, y, owlSide, owlSide);
        y += owlSide + 1 + textSpacing;
        l.timeBox = QRectF(square.left(), y, square.width(), m.height());
        const double width = m.horizontalAdvance(time);
        l.timeText = QRectF(centre.x() - width / 2, y, width, m.height());
        l.untilBox =
            QRectF(square.left(), y + m.height() + textSpacing, square.width(), untilMetrics.height());
        // The smallest size is taken even if it does not fit, which also ends the loop.
        if (inside(l.timeText) || size <= smallestTimeSize) break;
    }
    // The edge of the end time's line farther from the centre, where the circle is narrower.
    const double reach =
        std::max(std::abs(l.untilBox.top() - centre.y()), std::abs(l.untilBox.bottom() - centre.y()));
    // The chord of the circle at that edge: a radius of 50 and a reach of 40 give 2 × 30 = 60. A
    // line reaching the circle or beyond gets no width, which also keeps a negative number out of
    // the root.
    l.untilWidth = reach < radius ? 2 * std::sqrt(radius * radius - reach * reach) : 0;
    return l;
}

CountdownHeader::DigitRoll CountdownHeader::digitRoll(double progress, double lineHeight) {
    const double t = std::clamp(progress, 0.0, 1.0);
    return {lineHeight * t, -lineHeight * (1 - t)};
}

// A leading session with an end gives the countdown. An endless session, or none, gives the large
// owl, in the accent colour only while it is awake.
CountdownHeader::Centre CountdownHeader::centre(const State& s, const QLocale& locale) {
    Centre c;
    const PowerSession* lead = s.leading();
    if (lead && lead->end) {
        c.showsCountdown = true;
        c.owlAwake = !s.holdsNothing; // no lock: the owl sleeps, whatever the clock says
        c.time = countdownText(remainingSeconds(*lead, s.now));
        c.untilText =
            QCoreApplication::translate("CountdownHeader", "until %1").arg(endTimeText(*lead->end, locale));
        return c;
    }
    c.owlAwake = s.isActive && !s.holdsNothing;
    c.owlInAccent = c.owlAwake;
    return c;
}

// Both the title and the spoken summary are made from this value. Its detail comes from subtitle,
// so subtitle must not call status or title in turn, or the calls would never end. The remaining
// time is left unset for a session without an end.
KeepAwakeStatus CountdownHeader::status(const State& s) {
    const PowerSession* lead = s.leading();
    KeepAwakeStatus status{s.isActive, s.holdsNothing, std::nullopt, QString()};
    if (lead && lead->end) status.remainingSeconds = remainingSeconds(*lead, s.now);
    if (lead) status.detail = subtitle(s);
    return status;
}

QString CountdownHeader::title(const State& s) {
    return status(s).headline();
}

QString CountdownHeader::subtitle(const State& s) {
    const PowerSession* lead = s.leading();
    if (!lead) return QCoreApplication::translate("CountdownHeader", "No session or rule is active");
    // Tested before the source and the mode, so that a missing lock is reported in place of a
    // rule's reason or a promise about the display.
    if (s.holdsNothing) return QCoreApplication::translate("CountdownHeader", "No power service answered");
    if (lead->source == PowerSession::Source::rule) return lead->reason;
    if (lead->mode == PowerSession::Mode::system)
        return QCoreApplication::translate("CountdownHeader", "The display can sleep");
    return QCoreApplication::translate("CountdownHeader", "The display stays on");
}

QString CountdownHeader::noLockText() {
    return KeepAwakeStatus::noLockText();
}

std::optional<QString> CountdownHeader::badge(const State& s) {
    // The leading session is already shown, so the badge counts the others: three sessions give
    // +2, and a single one gives no badge.
    if (s.sessions.size() < 2) return std::nullopt;
    return QCoreApplication::translate("CountdownHeader", "+%1")
        .arg(static_cast<qlonglong>(s.sessions.size() - 1));
}

QString CountdownHeader::accessibilitySummary(const State& s) {
    return status(s).sentence(KeepAwakeStatus::Form::summary);
}

// The second line is as high as the taller of the subtitle and the badge, whose capsule adds 2 to
// its text just as in paintTexts. It is counted even without a badge, so the header keeps its
// height when a second session starts.
double CountdownHeader::textBlockHeight() const {
    const QFontMetricsF badge(badgeFont());
    const double line = std::max(QFontMetricsF(subtitleFont()).height(), badge.height() + 2);
    return QFontMetricsF(titleFont()).height() + textSpacing + line;
}

QSize CountdownHeader::sizeHint() const {
    const double h = topPadding + ringSide + stackSpacing + textBlockHeight() + bottomPadding;
    return {288, static_cast<int>(std::ceil(h))};
}

QSize CountdownHeader::minimumSizeHint() const {
    return {ringSide + 2 * static_cast<int>(sidePadding), sizeHint().height()};
}

void CountdownHeader::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void CountdownHeader::changeEvent(QEvent* event) {
    // The fixed height was measured with the earlier fonts, so it is measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        setFixedHeight(sizeHint().height());
    QWidget::changeEvent(event);
}

void CountdownHeader::layoutChildren() {
    const int x = (width() - ringSide) / 2;
    // Both views get the same position, which keeps the countdown centred in the ring.
    ringView->move(x, static_cast<int>(topPadding));
    centreView->move(x, static_cast<int>(topPadding));
}

void CountdownHeader::paintTexts(QPainter& p, const QRectF& area, const State& s, double opacity) {
    if (opacity <= 0) return;
    const Appearance a = Environment::of(this).appearance;
    p.save();
    p.setOpacity(opacity);
    const QFontMetricsF titleMetrics(titleFont());
    p.setFont(titleFont());
    p.setPen(Theme::labelColor(a));
    const QRectF titleBox(area.left(), area.top(), area.width(), titleMetrics.height());
    p.drawText(titleBox, Qt::AlignCenter, titleMetrics.elidedText(title(s), Qt::ElideRight, area.width()));

    const double lineTop = titleBox.bottom() + textSpacing;
    // The second line takes all that textBlockHeight left below the title, and the subtitle and
    // the capsule are both centred in it.
    const double lineHeight = area.bottom() - lineTop;
    const QFontMetricsF subMetrics(subtitleFont());
    const QFontMetricsF badgeMetrics(badgeFont());
    const std::optional<QString> badgeText = badge(s);
    // The 12 is the capsule's padding, 6 at each side of the centred text.
    const double badgeWidth = badgeText ? badgeMetrics.horizontalAdvance(*badgeText) + 12 : 0;
    // The badge is never shortened; the subtitle gives way. An area 264 wide with a badge of 30
    // leaves 264 - 36 = 228 for it.
    const double room = area.width() - (badgeText ? badgeWidth + badgeGap : 0);
    const QString sub = subMetrics.elidedText(subtitle(s), Qt::ElideRight, std::max(0.0, room));
    const double subWidth = subMetrics.horizontalAdvance(sub);
    const double total = subWidth + (badgeText ? badgeGap + badgeWidth : 0);
    // The subtitle and the badge are centred as one group. A subtitle of 100 and a badge of 30
    // make 136, which starts 64 from the left of an area of 264.
    double x = area.center().x() - total / 2;
    p.setFont(subtitleFont());
    p.setPen(Theme::secondary(a));
    p.drawText(QRectF(x, lineTop, subWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, sub);
    if (badgeText) {
        x += subWidth + badgeGap;
        const double h = badgeMetrics.height() + 2;
        const QRectF capsule(x, lineTop + (lineHeight - h) / 2, badgeWidth, h);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::subtleFill(a));
        p.drawPath(SurfaceShape::capsule(capsule).path());
        p.setFont(badgeFont());
        p.setPen(Theme::secondary(a));
        p.drawText(capsule, Qt::AlignCenter, *badgeText);
    }
    p.restore();
}

void CountdownHeader::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Environment env = Environment::of(this);
    const SurfaceShape shape{QRectF(rect()), 16};
    Surface::background(p, SurfaceStyle::header, shape, env, event->rect());
    const double top = topPadding + ringSide + stackSpacing;
    const QRectF area(sidePadding, top, width() - 2 * sidePadding, textBlockHeight());
    // Under a frame of the ring the texts stay as they are.
    if (event->rect().intersects(area.toAlignedRect())) {
        // At rest titleFade is 1, so this call returns at once and only the current texts are
        // drawn.
        paintTexts(p, area, faded, 1 - titleFade);
        paintTexts(p, area, current, titleFade);
    }
    // Drawn after the texts and so above them, but still below the ring and the centre, since
    // child widgets are painted after their parent.
    Surface::overlay(p, SurfaceStyle::header, shape, env);
}
