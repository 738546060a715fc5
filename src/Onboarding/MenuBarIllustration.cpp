// SPDX-License-Identifier: MIT
#include "Onboarding/MenuBarIllustration.h"

#include "Blocks/PaneLabel.h"
#include "Style/Environment.h"
#include "Style/Surface.h"
#include "Style/Symbol.h"
#include "Style/TextStyle.h"
#include "Style/Theme.h"
#include "Style/WakeOwl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int symbolSize = 18;
const QString clockText = QStringLiteral("9:41");

// The fixed 17-pixel size replaces the one that comes with the body style; the clock asks for
// monospaced digits.
QFont stripFont(bool monospacedDigits = false) {
    QFont font = textFont(TextStyle::body, {QFont::Medium, false, monospacedDigits});
    font.setPixelSize(17);
    return font;
}

// A symbol of the strip in the secondary colour.
class StripSymbol : public QLabel {
  public:
    StripSymbol(const QString& name, QWidget* parent) : QLabel(parent), name(name) {
        setObjectName(name);
        setFixedSize(symbolSize + 2, symbolSize + 2);
        setAlignment(Qt::AlignCenter);
    }
    // The label stays empty until this first runs. The colour and pixel ratio are baked into the
    // pixmap, so a change of appearance needs another call.
    void tint() {
        setPixmap(Symbol::pixmap(name, symbolSize, Theme::secondary(Environment::of(this).appearance),
                                 devicePixelRatioF()));
    }

  private:
    QString name;
};
} // namespace

// The owl on its tinted rounded plate, as a highlighted status item.
class MenuBarIllustration::OwlItem : public QWidget {
  public:
    explicit OwlItem(QWidget* parent) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(7, 5, 7, 5);
        owl = new WakeOwl(false, this);
        owl->setFixedSize(19, 19);
        box->addWidget(owl);
    }
    WakeOwl* owl;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The accent is looked up at each paint, so the plate follows the appearance with a
        // repaint and needs no part in tint().
        p.setBrush(Theme::withOpacity(Theme::accent(Environment::of(this).appearance), 0.16));
        p.drawPath(SurfaceShape{QRectF(rect()), 7}.path());
    }
};

// Adds the items from left to right in the order that itemNames() reports, and gives each the
// matching object name; change the two together. Colours are left to showEvent().
MenuBarIllustration::MenuBarIllustration(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* strip = new QHBoxLayout(this);
    strip->setContentsMargins(22, 10, 22, 10);
    strip->setSpacing(14);
    for (const QString& name : {QStringLiteral("wifi"), QStringLiteral("battery.75percent")}) {
        auto* symbol = new StripSymbol(name, this);
        symbols << symbol;
        strip->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    owlItem = new OwlItem(this);
    owlItem->setObjectName(QStringLiteral("owl"));
    wakeOwl = owlItem->owl;
    strip->addWidget(owlItem, 0, Qt::AlignVCenter);
    auto* search = new StripSymbol(QStringLiteral("magnifyingglass"), this);
    symbols << search;
    strip->addWidget(search, 0, Qt::AlignVCenter);
    auto* clock = new PaneLabel(clockText, stripFont(true), true, this);
    clock->setObjectName(clockText);
    strip->addWidget(clock, 0, Qt::AlignVCenter);
}

// The names double as the object names set in the constructor, so a child widget can be looked up
// by them.
QStringList MenuBarIllustration::itemNames() {
    return {QStringLiteral("wifi"), QStringLiteral("battery.75percent"), QStringLiteral("owl"),
            QStringLiteral("magnifyingglass"), clockText};
}

void MenuBarIllustration::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tint();
    // With reduced motion the owl opens at once and no timer starts. Otherwise it opens 600 ms
    // after the strip appears, as a sequence of one step.
    if (Environment::of(this).reduceMotion) {
        setOpen(true);
        return;
    }
    sequence.run({{600, [this] { setOpen(true); }}});
}

void MenuBarIllustration::hideEvent(QHideEvent* event) {
    // Stops a pending opening, so the owl does not wake while hidden; the next show starts the
    // full 600 ms again.
    sequence.cancel();
    QWidget::hideEvent(event);
}

void MenuBarIllustration::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The symbols and the owl keep the colour last given to them, so a palette change has to hand
    // them the new one.
    if (event->type() == QEvent::PaletteChange) tint();
}

void MenuBarIllustration::tint() {
    wakeOwl->setColor(Theme::accent(Environment::of(this).appearance));
    // The list stores plain widgets and the cast is unchecked, so nothing but a StripSymbol may be
    // added to symbols.
    for (QWidget* symbol : symbols)
        static_cast<StripSymbol*>(symbol)->tint();
}

// Keeps the flag and the drawn owl in step; both the immediate and the delayed opening pass
// through here.
void MenuBarIllustration::setOpen(bool value) {
    open = value;
    wakeOwl->setAwake(value);
}

// Paints the capsule behind the child widgets, reading the environment afresh on each paint.
void MenuBarIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Surface::paint(p, SurfaceStyle::chip, SurfaceShape::capsule(QRectF(rect())), Environment::of(this));
}
