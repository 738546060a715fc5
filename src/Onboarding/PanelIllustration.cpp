// SPDX-License-Identifier: MIT
#include "Onboarding/PanelIllustration.h"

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
// Draws a mock panel strip with tray symbols, the owl on a highlighted plate and a clock, and
// opens the owl shortly after the strip appears. The constructor lays the items out untinted;
// showEvent colours them and either opens the owl at once or schedules it. Hiding cancels the
// schedule, and a palette change repeats the tinting.
constexpr int symbolSize = 18;
constexpr int stripWidth = 380;

// One fixed text serves as the clock's caption, its object name and its entry in itemNames, so the
// three agree.
QString clockText() {
    return QStringLiteral("14:30");
}

// The tray icons beside the owl, in the order a panel's tray shows them.
const QStringList& traySymbols() {
    static const QStringList names{QStringLiteral("network-wireless-symbolic"),
                                   QStringLiteral("audio-volume-high-symbolic"),
                                   QStringLiteral("battery-level-70-symbolic")};
    return names;
}

// The pixel size replaces the size that comes with the text style; the family and weight stay.
QFont stripFont(bool monospacedDigits = false) {
    QFont font = textFont(TextStyle::body, {QFont::Medium, false, monospacedDigits});
    font.setPixelSize(15);
    return font;
}

// A symbol of the strip in the secondary colour.
class StripSymbol : public QLabel {
  public:
    // Leaves one pixel around the 18-pixel symbol. The label stays empty until tint() gives it a
    // picture.
    StripSymbol(const QString& name, QWidget* parent) : QLabel(parent), name(name) {
        setObjectName(name);
        setFixedSize(symbolSize + 2, symbolSize + 2);
        setAlignment(Qt::AlignCenter);
    }
    // The colour is baked into the pixmap, so this has to run again whenever the palette changes.
    void tint() {
        setPixmap(Symbol::pixmap(name, symbolSize, Theme::secondary(Environment::of(this).appearance),
                                 devicePixelRatioF()));
    }

  private:
    QString name;
};
} // namespace

// The owl on its tinted rounded plate, as a highlighted status item.
class PanelIllustration::OwlItem : public QWidget {
  public:
    // The margins make the plate 33 by 29 around the 19-pixel owl. The owl starts out not awake,
    // and setOpen changes that later.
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
        p.setBrush(Theme::withOpacity(Theme::accent(Environment::of(this).appearance), 0.16));
        p.drawPath(SurfaceShape{QRectF(rect()), 7}.path());
    }
};

PanelIllustration::PanelIllustration(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(stripWidth);
    auto* strip = new QHBoxLayout(this);
    strip->setContentsMargins(14, 6, 14, 6);
    strip->setSpacing(12);
    // A panel keeps its tray and clock at the end.
    strip->addStretch(1);
    for (const QString& name : traySymbols()) {
        auto* symbol = new StripSymbol(name, this);
        symbols << symbol;
        strip->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    owlItem = new OwlItem(this);
    owlItem->setObjectName(QStringLiteral("owl"));
    wakeOwl = owlItem->owl;
    strip->addWidget(owlItem, 0, Qt::AlignVCenter);
    const QString time = clockText();
    auto* clock = new PaneLabel(time, stripFont(true), true, this);
    clock->setObjectName(time);
    strip->addWidget(clock, 0, Qt::AlignVCenter);
}

// Lists the object names in the order the constructor adds the items: the tray symbols, the owl,
// then the clock. A change to the layout order has to be made here too.
QStringList PanelIllustration::itemNames() {
    return traySymbols() + QStringList{QStringLiteral("owl"), clockText()};
}

void PanelIllustration::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tint();
    if (Environment::of(this).reduceMotion) {
        setOpen(true);
        return;
    }
    // The pause lets the closed owl be seen before it opens; under reduced motion it is open from
    // the start.
    sequence.run({{600, [this] { setOpen(true); }}});
}

void PanelIllustration::hideEvent(QHideEvent* event) {
    // Without this, a pending step could open the owl after the strip has gone.
    sequence.cancel();
    QWidget::hideEvent(event);
}

void PanelIllustration::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) tint();
}

void PanelIllustration::tint() {
    wakeOwl->setColor(Theme::accent(Environment::of(this).appearance));
    for (QWidget* symbol : symbols)
        static_cast<StripSymbol*>(symbol)->tint();
}

void PanelIllustration::setOpen(bool value) {
    open = value;
    wakeOwl->setAwake(value);
}

void PanelIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A plain strip: the square-cornered bar of a desktop panel.
    Surface::paint(p, SurfaceStyle::chip, SurfaceShape{QRectF(rect()), 0}, Environment::of(this));
}
