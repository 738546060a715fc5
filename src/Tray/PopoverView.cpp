// SPDX-License-Identifier: MIT
#include "Tray/PopoverView.h"

#include "Blocks/ClockField.h"
#include "Blocks/Divider.h"
#include "Blocks/PaneLabel.h"
#include "Engine/AppModel.h"
#include "Engine/RulesEngine.h"
#include "Engine/SettingsStore.h"
#include "Engine/TimeTexts.h"
#include "Style/Environment.h"
#include "Style/FittedLine.h"
#include "Style/Motion.h"
#include "Style/OptionTrack.h"
#include "Style/PrimaryActionButton.h"
#include "Style/StepperField.h"
#include "Style/Surface.h"
#include "Style/Symbol.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"
#include "Style/WakeOwlShape.h"
#include "Tray/ActiveRulesList.h"
#include "Tray/CalloutButton.h"
#include "Tray/CountdownHeader.h"
#include "Tray/DurationChips.h"
#include "Tray/GlassGroup.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Builds the tray popover as one column of fixed width and keeps it in step with the model.
// refresh() runs once after build() and again on a stateChanged signal from the model, its power
// manager or its settings, and pushes their values into the widgets. Input goes the other way:
// chips, fields, mode track and main button write to the model or settings, and the widgets follow
// at the next refresh(). The refreshing flag keeps values set by refresh() from being written back
// as if the user had typed them. Rows that come and go sit in SlideIn wrappers, whose height the
// column follows.
constexpr int contentWidth = PopoverView::width - 32;

bool reducesMotion(const QWidget* w) {
    return Environment::of(w).reduceMotion;
}

// The footer's borderless buttons: a symbol and a title in the callout font, secondary style.
class FooterButton : public CalloutButton {
  public:
    FooterButton(const QString& title, const QString& symbol, QWidget* parent)
        : CalloutButton(parent), symbol(symbol) {
        setText(title);
        setAccessibleName(title);
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(textFont(TextStyle::callout));
        // The last 4 px are the 2 px inset that paintEvent() takes off each side. A title 50 px
        // wide gives 13 + 5 + 50 + 4 = 72, and painting leaves the title 72 - 4 - 18 = 50 again.
        return {static_cast<int>(std::ceil(iconSide + 5 + m.horizontalAdvance(text()) + 4)),
                static_cast<int>(std::ceil(std::max<double>(m.height(), iconSide) + 4))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = ink();
        const QRectF r = QRectF(rect()).adjusted(2, 0, -2, 0);
        p.drawPixmap(QPointF(r.left(), r.center().y() - iconSide / 2.0),
                     Symbol::pixmap(symbol, iconSide, colour, devicePixelRatioF()));
        p.setFont(textFont(TextStyle::callout));
        p.setPen(colour);
        p.drawText(r.adjusted(iconSide + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocus(p, 5);
    }

  private:
    static constexpr int iconSide = 13;
    QString symbol;
};

// The Power Saver card: the leaf, then the sentence wrapping onto as many lines as it needs.
class LowPowerCard : public QWidget {
  public:
    explicit LowPowerCard(QWidget* parent) : QWidget(parent) {
        setAccessibleName(PopoverView::lowPowerText());
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Without this flag the layout would use the height from sizeHint(), which is worked out
        // for contentWidth alone.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // The 1000 is only headroom for measuring; the width decides where the text wraps. For w =
        // 300 the text gets 300 - 37 - 12 = 251 px.
        const QRectF box = textRect(QRectF(0, 0, w, 1000));
        const QRectF used =
            QFontMetricsF(textFont(TextStyle::callout)).boundingRect(box, Qt::TextWordWrap, shownText());
        // The leaf sets the least height: text lower than 15 px still gives 15 + 2 * 12 = 39.
        return static_cast<int>(std::ceil(std::max<double>(used.height(), leafSide) + 2 * padding));
    }
    QSize sizeHint() const override { return {contentWidth, heightForWidth(contentWidth)}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Environment env = Environment::of(this);
        const SurfaceShape shape{QRectF(rect()), 12};
        Surface::background(p, SurfaceStyle::card, shape, env);
        const QRectF box = textRect(QRectF(rect()));
        p.drawPixmap(QPointF(padding, height() / 2.0 - leafSide / 2.0),
                     Symbol::pixmap(QStringLiteral("power-profile-power-saver-symbolic"), leafSide,
                                    Theme::accent(env.appearance), devicePixelRatioF()));
        p.setFont(textFont(TextStyle::callout));
        p.setPen(Theme::labelColor(env.appearance));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shownText());
        Surface::overlay(p, SurfaceStyle::card, shape, env);
    }

  private:
    static QString shownText() { return keepLastWordsTogether(PopoverView::lowPowerText()); }
    static QRectF textRect(const QRectF& r) {
        // Measuring and painting both take the text's place from here, so the lines wrap in
        // paintEvent() as heightForWidth() counted them.
        return r.adjusted(padding + leafSide + 10, padding, -padding, -padding);
    }
    static constexpr int padding = 12;
    static constexpr int leafSide = 15;
};

// "%1 h" as a stepper's prefix and suffix around the number.
void applyUnitText(QSpinBox* box, const QString& pattern) {
    // A translation may put the number anywhere. "%1 h" gives an empty prefix and the suffix " h";
    // a pattern without "%1" becomes the suffix as a whole.
    const qsizetype at = pattern.indexOf(QStringLiteral("%1"));
    box->setPrefix(at < 0 ? QString() : pattern.left(at));
    box->setSuffix(at < 0 ? pattern : pattern.mid(at + 2));
}

// Holds a place in the column for a view that draws outside it, and reports where the place is.
class Slot : public QWidget {
  public:
    Slot(std::function<void(const QRect&)> placed, QWidget* parent)
        : QWidget(parent), placed(std::move(placed)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    // Moves count as well as resizes: a row sliding in above shifts the place without changing its
    // size. geometry() is in the parent's coordinates, so the view being placed must be a sibling
    // of the slot.
    void moveEvent(QMoveEvent*) override { placed(geometry()); }
    void resizeEvent(QResizeEvent*) override { placed(geometry()); }

  private:
    std::function<void(const QRect&)> placed;
};

} // namespace

// Comes in from the top edge while fading in, and fades out when it goes; under Reduce Motion it only
// fades. The space it takes grows and shrinks with it, so the column below moves smoothly.
class PopoverView::SlideIn : public QWidget {
  public:
    SlideIn(QWidget* content, QWidget* parent)
        : QWidget(parent), content(content), motion(new Motion(std::nullopt, this)),
          effect(new QGraphicsOpacityEffect(content)) {
        // The content may arrive without a parent; from here on it belongs to this widget and is
        // deleted with it.
        content->setParent(this);
        content->setGraphicsEffect(effect);
        // The effect is on only while a change is running. At rest the content paints directly
        // instead of through an off-screen image.
        effect->setEnabled(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(motion, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { apply(v.toDouble()); });
        connect(motion, &QVariantAnimation::finished, this, [this] { settle(); });
        // Hidden at height 0 matches present = false, so a first setPresent(false) can return at
        // once.
        hide();
        setFixedHeight(0);
    }

    bool isPresent() const { return present; }

    // Changes present at once and lets the picture follow, so isPresent() tells where the row is
    // heading, not what is visible. A change of mind midway continues from the current amount: a
    // row shown to 0.4 runs from 0.4 back to 0.
    void setPresent(bool shown) {
        if (shown == present) return;
        present = shown;
        // With no visible parent there is nothing to animate, as in the refresh() made by the
        // constructor. stop() does not emit finished before the end is reached, so settle() is
        // called directly.
        if (!parentWidget() || !parentWidget()->isVisible()) {
            motion->stop();
            amount = shown ? 1 : 0;
            settle();
            return;
        }
        // Only an entry slides. On the way out the content keeps its top at 0 and is cut off from
        // below as the height shrinks.
        sliding = shown && !reducesMotion(this);
        // Shown before the animation in both directions: an entry needs it to be seen, and an exit
        // must stay visible until settle() hides it.
        setVisible(true);
        effect->setEnabled(true);
        motion->animate(amount, shown ? 1.0 : 0.0, reducesMotion(this));
    }

    QSize sizeHint() const override { return {contentWidth, qRound(amount * contentHeight())}; }

  protected:
    void resizeEvent(QResizeEvent*) override { apply(amount); }

  private:
    int contentHeight() const {
        // The column has one fixed width, known before the first layout.
        return content->hasHeightForWidth() ? content->heightForWidth(contentWidth)
                                            : content->sizeHint().height();
    }
    void apply(double t) {
        amount = t;
        const int h = contentHeight();
        const int shownHeight = std::max(0, qRound(std::clamp(t, 0.0, 1.0) * h));
        // A new height comes back into apply() through resizeEvent(); this comparison ends the
        // recursion.
        if (height() != shownHeight) setFixedHeight(shownHeight);
        // The content keeps its full height and is moved up by the part not yet shown. With h = 40
        // and t = 0.25 the widget is 10 px high and the offset is -30, so the content's lowest 10
        // px appear at the top edge.
        const int offset = sliding ? -qRound((1 - std::clamp(t, 0.0, 1.0)) * h) : 0;
        content->setGeometry(0, offset, width(), h);
        effect->setOpacity(std::clamp(t, 0.0, 1.0));
    }
    // Puts the row into its exact end state, after an animation or in place of one. sliding is
    // cleared before apply() so that the content comes to rest at offset 0.
    void settle() {
        amount = present ? 1 : 0;
        sliding = false;
        effect->setEnabled(false);
        apply(amount);
        setVisible(present);
    }

    QWidget* content;
    Motion* motion;
    QGraphicsOpacityEffect* effect;
    bool present = false;
    bool sliding = false;
    double amount = 0;
};

// The main button: the owl and "Keep Awake" on the accent capsule, or the sleeping owl and "Stop" on the
// neutral one. A change of state cross-fades the two looks.
class PopoverView::MainButton : public PrimaryActionButton {
  public:
    explicit MainButton(QWidget* parent)
        : PrimaryActionButton(PopoverView::primaryTitle(false), {}, parent),
          fade(new Motion(std::nullopt, this)) {
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            fadeAmount = v.toDouble();
            update();
        });
        setUp(false, false);
    }

    bool isActive() const { return active; }

    void setUp(bool isActive, bool animated) {
        // hasState lets the constructor's call through although active is already false; without
        // it the button would start without its accessible texts and style.
        if (isActive == active && hasState) return;
        previous = active;
        active = isActive;
        setText(PopoverView::primaryTitle(active));
        setAccessibleName(text());
        setAccessibleDescription(PopoverView::primaryHint(active));
        setButtonStyle({active ? PrimaryActionButtonStyle::Prominence::neutral
                               : PrimaryActionButtonStyle::Prominence::accent,
                        false});
        if (animated && hasState && isVisible()) {
            // Set before the animation so that a paint ahead of its first step still shows the old
            // look. A flip during a running fade starts again at 0, from the look of the state
            // just left.
            fadeAmount = 0;
            fade->animate(0.0, 1.0, reducesMotion(this));
        } else {
            fade->stop();
            fadeAmount = 1;
        }
        hasState = true;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Environment env = Environment::of(this);
        const QRectF r = capsuleRect();
        // Fully pressed, the button shrinks to 0.98. The two translations around scale() make it
        // shrink towards its centre instead of its top left corner.
        const double scale = 1 - 0.02 * pressedAmount();
        p.translate(r.center());
        p.scale(scale, scale);
        p.translate(-r.center());
        // The two opacities add up to 1: at fadeAmount 0.25 the old look is drawn at 0.75 and the
        // new one over it at 0.25. Once the fade is over, only the current look is drawn.
        if (fadeAmount < 1) paintLook(p, r, previous, 1 - fadeAmount, env);
        paintLook(p, r, active, fadeAmount, env);
        if (pressedAmount() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(0.06 * pressedAmount())));
            p.drawPath(SurfaceShape::capsule(r).path());
        }
        // The focus mark is drawn without the press scaling, so it keeps its size while the button
        // is held down.
        p.resetTransform();
        paintFocus(p);
    }

  private:
    // Draws one complete look from asActive instead of active, because during a fade both looks
    // are drawn in the same paint, each with its own title, owl and ink. save() and restore() keep
    // the opacity from reaching the next look.
    void paintLook(QPainter& p, const QRectF& r, bool asActive, double opacity, const Environment& env) {
        if (opacity <= 0) return;
        p.save();
        p.setOpacity(opacity);
        const PrimaryActionButtonStyle look{asActive ? PrimaryActionButtonStyle::Prominence::neutral
                                                     : PrimaryActionButtonStyle::Prominence::accent,
                                            false};
        look.paintBackground(p, r, isEnabled(), env.appearance);
        const QColor ink = !isEnabled() ? Theme::secondary(env.appearance)
                           : asActive   ? Theme::labelColor(env.appearance)
                                        : Theme::onAccent();
        const QFont font = textFont(TextStyle::headline);
        const QString title = PopoverView::primaryTitle(asActive);
        const double owlSide = 18;
        const double textWidth = QFontMetricsF(font).horizontalAdvance(title);
        // Owl, gap and title are centred as one unit. A title 82 px wide gives 18 + 8 + 82 = 108;
        // around a centre at 150 the owl starts at 96 and the title at 122.
        const double total = owlSide + 8 + textWidth;
        const double x = r.center().x() - total / 2;
        const QRectF owl(x, r.center().y() - owlSide / 2, owlSide, owlSide);
        p.fillPath(WakeOwlShape{asActive ? 0.0 : 1.0}.path(owl), ink);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x + owlSide + 8, r.top(), textWidth + 2, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
        p.restore();
    }

    Motion* fade;
    double fadeAmount = 1;
    bool active = false;
    bool previous = false;
    bool hasState = false;
};

PopoverView::PopoverView(AppModel& model, QWidget* parent) : QWidget(parent), model(model) {
    // build() has to come first, since refresh() uses the widgets it creates. The signals are
    // connected last, so none of them can call refresh() on a half-built column.
    build();
    refresh();
    connect(&model, &AppModel::stateChanged, this, [this] { refresh(); });
    connect(&model.power(), &PowerAssertionManager::stateChanged, this, [this] { refresh(); });
    connect(&model.settings(), &SettingsStore::stateChanged, this, [this] { refresh(); });
}

PopoverView::~PopoverView() = default;

QString PopoverView::primaryTitle(bool isActive) {
    return isActive ? tr("Stop") : tr("Keep Awake");
}

QString PopoverView::primaryHint(bool isActive) {
    return isActive ? tr("Lets your computer sleep again")
                    : tr("Keeps your computer awake for the selected time");
}

QString PopoverView::lowPowerText() {
    return tr("Power Saver is on. Stop to save energy?");
}

// Limits the custom chip's length to between 5 minutes and 24 hours: 0 becomes 5 and 1500 becomes
// 1440. The hour and minute fields are set from the model's value without this limit, so they can
// show 0 while the chip stands for 5 minutes.
int PopoverView::clampedCustomMinutes(int customMinutes) {
    return std::clamp(customMinutes, 5, 1440);
}

QWidget* PopoverView::lowPowerBanner() const {
    return banner;
}
QAbstractButton* PopoverView::primaryButton() const {
    return mainButton;
}
QWidget* PopoverView::untilRow() const {
    return untilContainer;
}
QWidget* PopoverView::customRow() const {
    return customContainer;
}

bool PopoverView::isPresent(const QWidget* slideIn) {
    // Null or any other widget gives false. SlideIn has no Q_OBJECT macro, so qobject_cast cannot
    // be used here.
    auto* s = dynamic_cast<const SlideIn*>(slideIn);
    return s && s->isPresent();
}

void PopoverView::build() {
    setFixedWidth(width);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    headerView = new CountdownHeader(model, this);
    headerView->setFixedWidth(contentWidth);
    column->addWidget(headerView);

    banner = new SlideIn(new LowPowerCard(nullptr), this);
    column->addWidget(banner);

    // The capsule spans the column; its shadow reaches into the popover's padding.
    mainButton = new MainButton(this);
    connect(mainButton, &QAbstractButton::clicked, this, [this] { primaryAction(); });
    const QMargins shadow = PrimaryActionButton::shadowMargins();
    auto* slot = new Slot(
        [this, shadow](const QRect& place) {
            // The slot has the size of the capsule alone, and the button is larger by its shadow
            // on each side. It therefore lies outside the layout, and raise() keeps it above
            // siblings created later.
            mainButton->setGeometry(place.marginsAdded(shadow));
            mainButton->raise();
        },
        this);
    // Only the capsule takes up room in the column. A button 56 px high with 6 px of shadow above
    // and 10 below reserves 40, and marginsAdded() gives it back its 56.
    slot->setFixedHeight(mainButton->sizeHint().height() - shadow.top() - shadow.bottom());
    column->addWidget(slot);

    auto* group = new QWidget;
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(8);
    chips = new DurationChips(model.selection(), model.untilChoice(),
                              DurationChoice::custom(clampedCustomMinutes(model.customMinutes())), group);
    connect(chips, &DurationChips::selected, this,
            [this](const DurationChoice& c) { this->model.select(c); });
    groupLayout->addWidget(chips);
    // The row is built without a parent and handed to SlideIn, which takes it over. The
    // connections made in buildUntilRow() have the popover as their context, not the row.
    untilContainer = new SlideIn(buildUntilRow(), group);
    groupLayout->addWidget(untilContainer);
    customContainer = new SlideIn(buildCustomRow(), group);
    groupLayout->addWidget(customContainer);
    modeTrack = new OptionTrack(group);
    modeTrack->setAccessibleName(tr("Mode"));
    groupLayout->addWidget(modeTrack);
    choices = new GlassGroup(8, group, this);
    column->addWidget(choices);

    column->addWidget(new Divider(2, this));
    rules = new ActiveRulesList(model, 4, this);
    connect(rules, &ActiveRulesList::openRulesRequested, this, [this] { openRulesSettings(); });
    rules->setFixedWidth(contentWidth);
    column->addWidget(rules);
    column->addWidget(new Divider(0, this));
    column->addWidget(buildFooter());
    addShortcuts();
}

QWidget* PopoverView::buildUntilRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(new PaneLabel(tr("Keep awake until"), TextStyle::callout, false, row));
    layout->addStretch(1);
    // Midnight is only a placeholder; the refresh() after build() sets the real time.
    timeField = new ClockField(QTime(0, 0), row);
    timeField->setFont(textFont(TextStyle::callout, {std::nullopt, false, true}));
    timeField->setAccessibleName(tr("Until"));
    timeField->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    timeField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(timeField, &QTimeEdit::timeChanged, this, [this](QTime time) {
        // setTime() in refresh() also emits timeChanged. Without this check, showing the model's
        // time would write it back, with its seconds dropped.
        if (refreshing) return;
        // The field knows only a time of day, so the date is taken from the stored time. The
        // change is made in local time and stored in UTC: 23:15 entered over 22:40 keeps the same
        // local date.
        QDateTime local = model.untilTime().toLocalTime();
        local.setTime(QTime(time.hour(), time.minute()));
        model.setUntilTime(local.toUTC());
    });
    layout->addWidget(timeField);
    return row;
}

QWidget* PopoverView::buildCustomRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(12);
    layout->addWidget(new PaneLabel(tr("Length"), TextStyle::callout, false, row));
    layout->addStretch(1);
    auto stepper = [row](int maximum, int step, const QString& unit) {
        auto* box = new StepperField(row);
        box->setRange(0, maximum);
        box->setSingleStep(step);
        applyUnitText(box, unit);
        box->setFont(textFont(TextStyle::callout, {std::nullopt, false, true}));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return box;
    };
    // Together the fields reach at most 23 * 60 + 55 = 1435 minutes. The minutes stop at 55
    // because they move in steps of 5.
    hours = stepper(23, 1, tr("%1 h"));
    hours->setAccessibleName(tr("Hours"));
    minutes = stepper(55, 5, tr("%1 min"));
    minutes->setAccessibleName(tr("Minutes"));
    // Both fields edit one stored total. Each handler works from the model's current total instead
    // of reading the other field, which may not have been refreshed yet.
    connect(hours, &QSpinBox::valueChanged, this, [this](int h) {
        if (!refreshing) model.setCustomMinutes(withHours(model.customMinutes(), h));
    });
    connect(minutes, &QSpinBox::valueChanged, this, [this](int m) {
        if (!refreshing) model.setCustomMinutes(withMinutes(model.customMinutes(), m));
    });
    layout->addWidget(hours);
    layout->addWidget(minutes);
    return row;
}

QWidget* PopoverView::buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    settings = new FooterButton(tr("Settings\u2026"), QStringLiteral("emblem-system-symbolic"), footer);
    connect(settings, &QAbstractButton::clicked, this, [this] { openGeneralSettings(); });
    quitter = new FooterButton(tr("Quit"), QStringLiteral("system-shutdown-symbolic"), footer);
    connect(quitter, &QAbstractButton::clicked, this, [this] { quit(); });
    layout->addWidget(settings);
    layout->addStretch(1);
    layout->addWidget(quitter);
    return footer;
}

void PopoverView::addShortcuts() {
    auto add = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work wherever the focus is inside the popover's window, and only while that
        // window is active.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    // Return on the main keyboard and Enter on the keypad are different keys in Qt, so each needs
    // its own shortcut.
    add(QKeySequence(Qt::Key_Return), [this] { primaryAction(); });
    add(QKeySequence(Qt::Key_Enter), [this] { primaryAction(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openGeneralSettings(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { quit(); });
    add(QKeySequence(Qt::Key_Escape), [this] { emit closeRequested(); });
}

void PopoverView::primaryAction() {
    StepperField::commitTyped(this); // a typed length counts, also when Return or a click comes first
    // refresh() takes the button's title from the same isActive(), so a click does what the title
    // says.
    if (model.power().isActive())
        model.stop();
    else
        model.start(std::nullopt, PowerSession::Source::manual);
}

void PopoverView::openGeneralSettings() {
    // The popover is asked to close before the settings are asked to open; openRulesSettings()
    // keeps the same order.
    emit closeRequested();
    emit settingsRequested(SettingsPane::general);
}

void PopoverView::openRulesSettings() {
    emit closeRequested();
    emit settingsRequested(SettingsPane::rules);
}

void PopoverView::quit() {
    emit quitRequested();
}

void PopoverView::refresh() {
    // Stays set until the last line. An early return in between would leave the time, hour and
    // minute fields ignoring the user's input.
    refreshing = true;
    const DurationChoice& selection = model.selection();
    const auto present = [this] {
        return std::array{isPresent(banner), isPresent(untilContainer), isPresent(customContainer)};
    };
    // Taken before the setPresent() calls, so that the comparison at the end sees which rows
    // changed in this pass.
    const auto wasPresent = present();
    banner->setPresent(model.showsLowPowerHint());
    mainButton->setUp(model.power().isActive(), true);
    chips->setUp(selection, model.untilChoice(),
                 DurationChoice::custom(clampedCustomMinutes(model.customMinutes())));
    // A choice holds one alternative at a time, so at most one of the two rows is present, and
    // neither is for a preset.
    untilContainer->setPresent(std::holds_alternative<DurationChoice::Until>(selection.value));
    customContainer->setPresent(std::holds_alternative<DurationChoice::Custom>(selection.value));

    const QTime until = model.untilTime().toLocalTime().time();
    // Seconds are dropped because the field stores hours and minutes only: a model time of
    // 22:40:30 is compared as 22:40 and does not cause a new setTime() at each refresh.
    const QTime shown(until.hour(), until.minute());
    if (timeField->time() != shown) timeField->setTime(shown);
    const int custom = model.customMinutes();
    // Set only when different, so a refresh during typing, such as one from a running countdown,
    // leaves the text and the cursor alone.
    if (hours->value() != hoursOf(custom)) hours->setValue(hoursOf(custom));
    if (minutes->value() != minutesOf(custom)) minutes->setValue(minutesOf(custom));

    const QList<PowerSession::Mode> modes{PowerSession::Mode::display, PowerSession::Mode::system};
    auto modeName = [](const PowerSession::Mode& m) {
        return m == PowerSession::Mode::display ? QStringLiteral("Display on")
                                                : QStringLiteral("Display can sleep");
    };
    modeTrack->setUp<PowerSession::Mode>(
        modes, model.settings().mode(), 2, modeName,
        [this](const PowerSession::Mode& m) { model.settings().setMode(m); }, modeName, 3, 12);
    // Rows came or went: the window may be sized before the posted relayout arrives. A tick of the
    // countdown changes none.
    if (layout() && present() != wasPresent) layout()->invalidate();
    refreshing = false;
}

QSize PopoverView::sizeHint() const {
    // The rules list and the banner wrap, so the height depends on the fixed width.
    if (!layout()) return {width, 0};
    // Both ways of asking include the layout's margins, so the full width is passed here and not
    // contentWidth.
    const int h =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height();
    return {width, h};
}

void PopoverView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // In a popover shorter than the view, the main button and the chips are what it opens at.
    QWidget* viewport = parentWidget();
    // A widget inside a scroll area has the viewport as its parent and the area as its
    // grandparent. In any other place the cast gives null and nothing is scrolled.
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!area) return;
    // Put off to the next pass of the event loop, so that pending layout work can run first. The
    // area may be gone by then, hence the QPointer; with this as the context, the call is dropped
    // if the popover itself is deleted.
    QTimer::singleShot(0, this, [this, area = QPointer<QScrollArea>(area)] {
        if (!area) return;
        area->ensureWidgetVisible(choices, 0, 0);
        // The main button comes second so that it wins when the two do not fit together.
        area->ensureWidgetVisible(mainButton, 0, 0);
    });
}

// Fills the background and draws the hairline around it. With shapeCutsCorners the fill has square
// corners, since the window's shape trims them; otherwise the fill itself is rounded. The hairline
// follows the rounded shape in both cases, and it is skipped when the repainted part lies clear of
// it.
void PopoverView::paintGround(QPainter& p, const QRectF& frame, const QWidget& within, bool shapeCutsCorners,
                              const QRect& repainted) {
    const Appearance appearance = Environment::of(&within).appearance;
    const SurfaceShape shape{frame, cornerRadius};
    const double hairline = 1;
    const SurfaceShape ground = shapeCutsCorners ? SurfaceShape{frame, 0} : shape;
    Surface::fill(p, ground, Theme::windowBackground(appearance), repainted, hairline);
    if (!Surface::liesClear(shape, repainted, hairline))
        Surface::innerStroke(p, shape, hairline, Theme::hairline(appearance));
}

void PopoverView::paintEvent(QPaintEvent* event) {
    // The popover paints a ground only as a window of its own. Embedded in a scroll area it stays
    // transparent and shows what its container paints.
    if (!isWindow()) return;
    QPainter p(this);
    paintGround(p, QRectF(rect()), *this, false, event->rect());
}
