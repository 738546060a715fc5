// SPDX-License-Identifier: MIT
#include "Blocks/PermissionCard.h"

#include "Blocks/PaneLabel.h"
#include "Style/Environment.h"
#include "Style/Surface.h"
#include "Style/Symbol.h"
#include "Style/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Shows one permission with its icon, title and explanation, and a badge that follows its current
// status. Showing the card starts a poll and hiding it stops the poll. Each tick asks the
// authority through readStatus(), and the answer, which may come later, reaches setStatus(), which
// fills the badge and reveals it.
constexpr int iconSide = 22;
} // namespace

// The status in a tinted capsule.
class PermissionCard::Badge : public QWidget {
  public:
    using QWidget::QWidget;
    // Takes a function instead of a finished colour, so each paint picks the ink for the
    // appearance at that moment. The width follows the text, hence updateGeometry() as well as
    // update().
    void set(const QString& label, QColor (*colourFor)(Appearance)) {
        badgeText = label;
        colour = colourFor;
        updateGeometry();
        update();
    }
    const QString& label() const { return badgeText; }
    QSize sizeHint() const override {
        const QFontMetricsF m(font());
        // Leaves 7 at each side and 2 above and below: a text 40.3 wide and 13.5 high asks for 55
        // by 18.
        return {int(std::ceil(m.horizontalAdvance(badgeText))) + 14, int(std::ceil(m.height())) + 4};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // Until set() has run there is no colour function to call.
        if (!colour) return;
        const QColor ink = colour(Environment::of(this).appearance);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath capsule;
        // A radius of half the height rounds the ends into semicircles.
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, Theme::withOpacity(ink, 0.15));
        p.setPen(ink);
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, badgeText);
    }

  private:
    QString badgeText;
    QColor (*colour)(Appearance) = nullptr;
};

PermissionCard::PermissionCard(Permission permission, const QString& message, PermissionAuthority& authority,
                               QWidget* parent)
    : QWidget(parent), permission(permission), authority(authority) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    icon = new QLabel(this);
    icon->setFixedWidth(30);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new PaneLabel(title(permission), TextStyle::headline, false, this));
    badgeView = new Badge(this);
    badgeView->setFont(textFont(TextStyle::caption, {QFont::DemiBold}));
    // Stays hidden until the first answer, so the card claims no status it has not read.
    badgeView->hide();
    titleRow->addWidget(badgeView);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto* explanation = new PaneLabel(message, TextStyle::callout, true, this);
    explanation->setWrapping(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(explanation);
    // The stretch gives the text column the width left beside the icon, which the explanation
    // needs for wrapping.
    row->addLayout(column, 1);

    // Only the interval is set here; showEvent() starts the timer.
    poll.setInterval(pollInterval);
    QObject::connect(&poll, &QTimer::timeout, this, [this] { readStatus(); });
}

QString PermissionCard::badgeText(PermissionStatus status) {
    switch (status) {
    case PermissionStatus::granted:
        return tr("Allowed");
    case PermissionStatus::unavailable:
        return tr("No notification service running");
    }
    return {};
}

QWidget* PermissionCard::badge() const {
    return badgeView;
}

QString PermissionCard::shownBadgeText() const {
    // Visibility is asked relative to the card, so a badge that has been set still reports its
    // text while the card itself is off screen. Before the first answer the result is empty.
    return badgeView->isVisibleTo(this) ? badgeView->label() : QString();
}

void PermissionCard::readStatus() {
    // The answer can come after the card is destroyed; the pointer is then null and the callback
    // does nothing.
    const QPointer<PermissionCard> self(this);
    authority.currentStatus(permission, this, [self](PermissionStatus status) {
        if (self) self->setStatus(status);
    });
}

void PermissionCard::setStatus(PermissionStatus status) {
    shown = status;
    badgeView->set(badgeText(status), status == PermissionStatus::granted ? Theme::success : Theme::warning);
    // Reads the label back, so it must follow set(). For a granted status the untranslated name is
    // "Notifications: Allowed".
    badgeView->setAccessibleName(title(permission) + QStringLiteral(": ") + badgeView->label());
    badgeView->show();
}

void PermissionCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pixmap is made on showing, not in the constructor, because its colour and resolution
    // depend on the appearance and the device pixel ratio the card has by then.
    icon->setPixmap(Symbol::pixmap(symbolName(permission), iconSide,
                                   Theme::accent(Environment::of(this).appearance), devicePixelRatioF()));
    // The first read at once, then one a second for as long as the card is on screen.
    readStatus();
    poll.start();
}

void PermissionCard::hideEvent(QHideEvent* event) {
    // Stops further reads only: an answer already under way can still update the hidden badge.
    poll.stop();
    QWidget::hideEvent(event);
}

void PermissionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Surface::paint(p, SurfaceStyle::card, SurfaceShape{QRectF(rect()), 12}, Environment::of(this));
}
