// SPDX-License-Identifier: MIT
#include "Style/PopupWindow.h"

#include "Platform/X11Compositor.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Paints a dark rounded card over the whole popup, as the popover view does.
class Card : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, QColor(0x30, 0x60, 0x90));
    }
};

class Popup : public PopupWindow {
  public:
    Popup() {
        setCornerRadius(12);
        card = new Card;
        card->setFixedSize(320, 541);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(card);
    }
    Card* card;
};

QRgb screenPixel(const QPoint& global) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), 1, 1)
        .toImage()
        .pixel(0, 0);
}

TEST(PopupWindowX11Test, KeepsTheEdgeFacingThePanelAndCutsItsCornersWithoutACompositor) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    ASSERT_FALSE(X11Compositor::isRunning()) << "the test display runs openbox alone";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // A white desktop behind, so a black corner would show.
    QWidget desktop;
    desktop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    desktop.setStyleSheet(QStringLiteral("background: white"));
    desktop.setGeometry(screen);
    desktop.show();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.isVisible(); }));
    test::spin(200);

    QPointer<Popup> popup = new Popup;
    // An item on a bottom panel that reserves no space: the popup opens above it.
    const QPoint item(screen.center().x(), screen.bottom() - 4);
    popup->showAt(item);
    ASSERT_TRUE(test::waitUntil([&] { return popup->isVisible(); }));
    test::spin(300);
    const int bottom = item.y() - 6;
    EXPECT_EQ(popup->geometry().bottom(), bottom);
    EXPECT_NEAR(popup->geometry().center().x(), item.x(), 1);

    // Rows went away while open: the side facing the panel stays where it was.
    popup->card->setFixedSize(320, 510);
    ASSERT_TRUE(test::waitUntil([&] { return popup->height() == 510; }));
    test::spin(200);
    EXPECT_EQ(popup->geometry().bottom(), bottom);
    EXPECT_EQ(popup->geometry().top(), bottom - 509);

    // The rounded corners show the desktop behind, not black; inside, the card.
    const QRect frame = popup->geometry();
    for (const QPoint& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
        EXPECT_EQ(screenPixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
    EXPECT_EQ(screenPixel(frame.center()), qRgb(0x30, 0x60, 0x90));
    popup->close();
}

} // namespace
