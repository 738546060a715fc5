// SPDX-License-Identifier: MIT
#include "Onboarding/OnboardingView.h"

#include "Blocks/KeyCapView.h"
#include "Blocks/PaneLabel.h"
#include "Blocks/PermissionCard.h"
#include "Blocks/SwitchToggle.h"
#include "Onboarding/OnboardingPage.h"
#include "Onboarding/PageDots.h"
#include "Onboarding/PanelIllustration.h"
#include "Onboarding/WakeIllustration.h"
#include "Style/Environment.h"
#include "Style/Motion.h"
#include "Style/PrimaryActionButton.h"
#include "Style/Surface.h"
#include "Style/Symbol.h"
#include "Style/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>

namespace {

using Step = OnboardingState::Step;

// A symbol in the accent colour, tinted for the appearance at paint time. bounce() gives it one
// springy hop in size.
class SymbolImage : public QWidget {
  public:
    // The hop animation changes only scale, and each new value asks for a repaint. paintEvent
    // looks the accent up again every time, so a symbol painted after an appearance change gets
    // the new tint without rebuilding the widget.
    SymbolImage(const QString& name, int side, QWidget* parent = nullptr)
        : QWidget(parent), name(name), side(side) {
        setObjectName(name);
        setFixedSize(side, side);
        hop = new QVariantAnimation(this);
        hop->setDuration(500);
        hop->setStartValue(1.0);
        // A 64-pixel symbol swells to about 74, dips to about 61 and settles at 64. The last value
        // equals the resting scale, so the symbol does not jump when the hop ends.
        hop->setKeyValueAt(0.35, 1.16);
        hop->setKeyValueAt(0.7, 0.96);
        hop->setEndValue(1.0);
        hop->setEasingCurve(QEasingCurve::InOutSine);
        QObject::connect(hop, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            scale = v.toDouble();
            update();
        });
    }
    // Does nothing while the widget is hidden or motion is reduced. A hop already running goes on
    // undisturbed, because starting a running animation has no effect.
    void bounce() {
        if (isVisible() && !Environment::of(this).reduceMotion) hop->start();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // While the symbol is enlarged the pixmap is made with more pixels, so it is not stretched
        // from a smaller one: at scale 1.16 on a display of ratio 2 it is asked for at 2.32. Below
        // 1 the ratio stays at the display's own.
        const QPixmap image = Symbol::pixmap(name, side, Theme::accent(Environment::of(this).appearance),
                                             devicePixelRatioF() * std::max(1.0, scale));
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the centre makes the scale grow and shrink the symbol evenly about
        // its middle.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.drawPixmap(QRectF(-side / 2.0, -side / 2.0, side, side), image, QRectF(image.rect()));
    }

  private:
    QString name;
    int side;
    double scale = 1;
    QVariantAnimation* hop;
};

// The bell of the notifications page: it hops once on every step change while it is shown.
class BellImage : public SymbolImage {
  public:
    BellImage(OnboardingState& state, QWidget* parent = nullptr)
        : SymbolImage(QStringLiteral("preferences-system-notifications-symbolic"), 64, parent), state(state),
          step(state.step()) {
        // stateChanged can arrive without a new step, so the last step seen is remembered and
        // compared. The widget is the connection's context, so no call reaches a deleted bell.
        connect(&state, &OnboardingState::stateChanged, this, [this] {
            if (this->state.step() == step) return;
            step = this->state.step();
            bounce();
        });
    }

  private:
    OnboardingState& state;
    Step step;
};

// A rounded card surface behind its children.
class Card : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Surface::paint(p, SurfaceStyle::card, SurfaceShape{QRectF(rect()), 12}, Environment::of(this));
    }
};

// The page area: pages fill it, and those sliding in or out are cut at its edges.
class PageArea : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // Only the size is set, never the position, so a page in the middle of a slide keeps its
    // offset until applyProgress moves it again.
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* page : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            page->resize(size());
    }
};

} // namespace

OnboardingView::OnboardingView(OnboardingState& state, std::optional<Shortcut> shortcut, QWidget* parent)
    : OnboardingView(state, std::move(shortcut), PermissionAuthority::system(), parent) {}

// The footer must exist before updateFooter, which uses the dots and both buttons that footer()
// creates. The state is held by reference and must outlive the view. The first page appears
// without a transition; it gets its size from the page area's resize and from showEvent.
OnboardingView::OnboardingView(OnboardingState& state, std::optional<Shortcut> shortcut,
                               PermissionAuthority& authority, QWidget* parent)
    : QWidget(parent), state(state), shortcut(std::move(shortcut)), authority(authority),
      shown(state.step()) {
    setFixedSize(contentSize);
    // It takes the keyboard when shown, for Return and Escape, but it is no Tab stop: it has no ring.
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pageArea = new PageArea(this);
    pageArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(pageArea, 1);
    column->addWidget(footer());

    current = page(shown);
    current->setParent(pageArea);
    updateFooter();
    connect(&state, &OnboardingState::stateChanged, this, [this] { stateChanged(); });
}

OnboardingView::~OnboardingView() = default;

// Creates the widgets that updateFooter later adjusts, so it runs once, from the constructor. The
// buttons only report to the state; the page changes when the state's signal comes back through
// stateChanged.
QWidget* OnboardingView::footer() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 18, 24, 18);
    row->setSpacing(10);
    dots = new PageDots(int(OnboardingState::allSteps.size()), rawValue(state.step()), bar);
    row->addWidget(dots, 0, Qt::AlignVCenter);
    row->addStretch(1);
    back = new PrimaryActionButton(tr("Back"), {PrimaryActionButtonStyle::Prominence::neutral, true}, bar);
    // Tab focus alone means that a click on a button does not take the keyboard from the view,
    // which handles Return and Escape.
    back->setFocusPolicy(Qt::TabFocus);
    QObject::connect(back, &QAbstractButton::clicked, this, [this] { state.back(); });
    row->addWidget(back, 0, Qt::AlignVCenter);
    primary =
        new PrimaryActionButton(tr("Continue"), {PrimaryActionButtonStyle::Prominence::accent, true}, bar);
    primary->setFocusPolicy(Qt::TabFocus);
    QObject::connect(primary, &QAbstractButton::clicked, this, [this] { state.next(); });
    row->addWidget(primary, 0, Qt::AlignVCenter);
    return bar;
}

// Brings the footer in line with the state. "Back" is hidden on the first step, where the stretch
// in the row still keeps the main button at the far end.
void OnboardingView::updateFooter() {
    const Step step = state.step();
    dots->setCurrent(rawValue(step));
    back->setVisible(step != Step::welcome);
    primary->setText(step == Step::ready ? tr("Get Started") : tr("Continue"));
    // The two captions differ in length, so the layout has to ask for the button's size again.
    primary->updateGeometry();
}

// Builds the page from the present state, shortcut and panel and returns it without a parent. The
// caller puts it into pageArea and gives it its geometry. Nothing is cached: going back to a step
// builds its page again.
QWidget* OnboardingView::page(Step step) {
    switch (step) {
    case Step::welcome: {
        auto* rows = new QWidget;
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(10);
        list->addWidget(featureRow(QStringLiteral("alarm-symbolic"), tr("Timed sessions"),
                                   tr("15 minutes to 4 hours, until a time, or until you stop.")));
        list->addWidget(featureRow(QStringLiteral("bolt-automatic"), tr("Rules"),
                                   tr("While an app runs, on power, during work hours…")));
        list->addWidget(featureRow(QStringLiteral("battery-level-70-symbolic"), tr("Battery safe"),
                                   tr("Stops by itself when the battery runs low.")));
        return new OnboardingPage(
            tr("Welcome to Vellmora"),
            tr("Keep your computer awake for as long as you need, or automatically while "
               "something important is happening."),
            new WakeIllustration, rows);
    }
    case Step::notifications:
        return new OnboardingPage(
            tr("A heads-up before it ends"),
            tr("Vellmora can warn you 5 minutes before a timed session ends, with buttons to extend it or "
               "stop right away."),
            new BellImage(state),
            new PermissionCard(Permission::notifications,
                               tr("Optional. You can change this any time in Settings → Safety."),
                               authority));
    case Step::launchAtLogin:
        return new OnboardingPage(
            tr("Always within reach"),
            shortcut ? tr("Start Vellmora when you log in, and toggle it from anywhere with the keyboard.")
                     : tr("Start Vellmora when you log in."),
            new SymbolImage(QStringLiteral("system-shutdown-symbolic"), 64), launchCard());
    case Step::ready:
        return readyPage();
    }
    return nullptr;
}

// Chooses between two last pages by whether the panel shows the item. Only the launcher version
// carries the shortcut hint, and only when there is a working shortcut.
QWidget* OnboardingView::readyPage() {
    if (!panel.showsNoItem())
        // A non-breaking hyphen: "Right-click" is never split across lines.
        return new OnboardingPage(
            tr("Find it in the panel"),
            tr("Click the owl to keep your computer awake; click again to let it sleep. "
               "Right‑click for the timer, rules and settings."),
            new PanelIllustration, nullptr);
    QString detail = tr("This desktop's panel shows no icon for Vellmora. Open Vellmora again from the "
                        "app launcher for the timer, rules and settings; right‑click it there to keep "
                        "your computer awake or to stop.");
    if (panel.isGnome)
        detail = tr("%1 %2", "two sentences in a row")
                     .arg(detail, tr("The AppIndicator extension puts the owl in the top bar."));
    return new OnboardingPage(tr("Open it from the launcher"), detail, new WakeIllustration,
                              shortcut ? shortcutHint(*shortcut) : nullptr);
}

// The new values are stored in any case, but the page is rebuilt only if its text depends on what
// changed. With the last page shown and the owl in the panel, for example, a new shortcut is only
// remembered; on the launch-at-login page it replaces the page.
void OnboardingView::setReach(std::optional<Shortcut> working, const PanelPresence& presence) {
    if (working == shortcut && presence == panel) return;
    // Page 3 speaks of the shortcut; the last page of the panel, and of the shortcut where no panel shows
    // the owl.
    const bool pageChanges = (shown == Step::launchAtLogin && working != shortcut) ||
                             (shown == Step::ready && (presence.showsNoItem() != panel.showsNoItem() ||
                                                       (presence.showsNoItem() && working != shortcut)));
    shortcut = std::move(working);
    panel = presence;
    if (!pageChanges) return;
    // Ends any slide first, so that the page being replaced is the only one left in the area and
    // no animation goes on moving its successor.
    finishTransition();
    if (current) {
        current->hide();
        // Deletion waits for the event loop, so the old page survives any handler of its own that
        // is still on the call stack.
        current->deleteLater();
    }
    current = page(shown);
    current->setParent(pageArea);
    current->setGeometry(pageArea->rect());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    current->show();
}

// The icon sits in a column of fixed width, so the titles of several rows line up whatever the
// symbol. The text column takes the remaining width, within which the detail wraps.
QWidget* OnboardingView::featureRow(const QString& symbol, const QString& title, const QString& detail) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* icon = new QWidget(row);
    icon->setFixedWidth(22);
    auto* iconBox = new QVBoxLayout(icon);
    iconBox->setContentsMargins(0, 1, 0, 0);
    iconBox->addWidget(new SymbolImage(symbol, 18, icon), 0, Qt::AlignHCenter | Qt::AlignTop);
    iconBox->addStretch(1);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new PaneLabel(title, TextStyle::headline, false, row));
    auto* detailLabel = new PaneLabel(detail, TextStyle::callout, true, row);
    detailLabel->setWrapping(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(detailLabel);
    line->addLayout(texts, 1);
    // One element for assistive tools.
    row->setAccessibleName(title + QStringLiteral(", ") + detail);
    return row;
}

QWidget* OnboardingView::launchCard() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("launchCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto* toggleRow = new QHBoxLayout;
    const QString label = tr("Launch Vellmora at login");
    toggleRow->addWidget(new PaneLabel(label, TextStyle::body, false, card));
    toggleRow->addStretch(1);
    auto* toggle = new SwitchToggle(label, SwitchToggle::Size::regular, card);
    // Set before the signal is connected, so showing the stored choice does not write it back to
    // the state.
    toggle->setChecked(state.launchAtLogin());
    // The card is the context, so the connection ends with the page that holds the card. The
    // choice itself lives in the state and survives a rebuild of the page.
    QObject::connect(toggle, &QAbstractButton::toggled, card,
                     [this](bool on) { state.setLaunchAtLogin(on); });
    toggleRow->addWidget(toggle);
    column->addLayout(toggleRow);
    if (shortcut) column->addWidget(shortcutHint(*shortcut), 0, Qt::AlignHCenter);
    return card;
}

// Returns the hint without a parent; the layout it is added to takes it over.
QWidget* OnboardingView::shortcutHint(const Shortcut& shortcut) {
    auto* hint = new QWidget;
    hint->setObjectName(QStringLiteral("shortcutHint"));
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new PaneLabel(tr("Toggle from anywhere"), TextStyle::body, true, hint), 0,
                   Qt::AlignVCenter);
    row->addWidget(new KeyCapView(shortcut.displayKeys(), hint), 0, Qt::AlignVCenter);
    return hint;
}

// Going forward, the new page enters from the trailing edge (+1) and the old one leaves by the
// leading edge (-1); going back swaps the two. Right-to-left mirroring is left to applyProgress.
OnboardingView::PageTransition OnboardingView::pageTransition() const {
    if (Environment::of(this).reduceMotion) return {true, 0, 0};
    const bool forward = state.isMovingForward();
    return {false, forward ? +1 : -1, forward ? -1 : +1};
}

// The signal may come with the step unchanged; rebuilding then would replay the slide and discard
// the page in use.
void OnboardingView::stateChanged() {
    if (state.step() != shown) showStep(state.step());
}

// Swaps pages and starts the transition. A transition still running is finished first: leaving
// holds a single page and does not own it, so overwriting it would strand the earlier one in the
// area.
void OnboardingView::showStep(Step step) {
    finishTransition();
    shown = step;
    leaving = current;
    current = page(step);
    current->setParent(pageArea);
    current->setGeometry(pageArea->rect());
    updateFooter();
    running = pageTransition();
    // With nobody watching, the change is completed at once: the old page goes and the new one
    // takes its place, with no animation created.
    if (!isVisible()) {
        finishTransition();
        return;
    }
    for (QWidget* page : {current.data(), leaving.data()})
        if (page) page->setGraphicsEffect(new QGraphicsOpacityEffect(page));
    // Places both pages for the first frame before the new one is shown, so it does not flash at
    // its final position.
    applyProgress(0);
    current->show();
    transition = new Motion(state.stepAnimation(), this);
    QObject::connect(transition, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& v) { applyProgress(v.toDouble()); });
    QObject::connect(transition, &QAbstractAnimation::finished, this, [this] { finishTransition(); });
    transition->animate(0.0, 1.0, false);
}

// Places and fades both pages for one moment. At progress 0.25 going forward in an area 560 wide,
// the new page is at x = 420 with opacity 0.25 and the old one at x = -140 with 0.75. A
// right-to-left layout negates the width and so mirrors the movement.
void OnboardingView::applyProgress(double progress) {
    const double width = pageArea->width() * (isRightToLeft() ? -1 : 1);
    // Opacity must stay within 0 to 1, while the position follows the raw progress, so a value
    // beyond 1 carries the page past its resting place.
    const double opacity = std::clamp(progress, 0.0, 1.0);
    if (current) {
        current->move(running.isFade ? 0 : qRound((1 - progress) * running.insertionEdge * width), 0);
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(current->graphicsEffect()))
            fade->setOpacity(opacity);
    }
    if (leaving) {
        leaving->move(running.isFade ? 0 : qRound(progress * running.removalEdge * width), 0);
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(leaving->graphicsEffect()))
            fade->setOpacity(1 - opacity);
    }
}

bool OnboardingView::isTransitioning() const {
    return transition && transition->state() == QAbstractAnimation::Running;
}

// Leaves one page at rest, filling the area without an effect. It may be called at any time, also
// with nothing running, and is the common end of finished, interrupted and skipped transitions.
void OnboardingView::finishTransition() {
    if (transition) {
        // Disconnected before stopping, so that stop() cannot call back into this method. Deletion
        // is deferred because this may be running inside the animation's own finished signal.
        transition->disconnect(this);
        transition->stop();
        transition->deleteLater();
        transition = nullptr;
    }
    // Leaving the page cancels its pictures' sequences.
    if (leaving) {
        leaving->hide();
        leaving->deleteLater();
        leaving = nullptr;
    }
    if (current) {
        // Removing the effect also deletes it, and the page is painted directly again.
        current->setGraphicsEffect(nullptr);
        current->setGeometry(pageArea->rect());
        current->show();
    }
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (current) current->setGeometry(pageArea->rect());
    // The NoFocus policy bars only Tab and clicks; focus can still be set from code.
    setFocus(Qt::OtherFocusReason);
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        state.finish();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes through the button, so Return takes the same path as a click.
        primary->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void OnboardingView::mousePressEvent(QMouseEvent* event) {
    // The window moves by dragging its background.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        if (window()->windowHandle()->startSystemMove()) return;
    // Reached for other buttons, before a native window exists, or when the platform does not
    // start a move.
    QWidget::mousePressEvent(event);
}
