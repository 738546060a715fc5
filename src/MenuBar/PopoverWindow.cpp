// SPDX-License-Identifier: MIT
#include "MenuBar/PopoverWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

PopoverWindow::PopoverWindow(QWidget* content) : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("org.vellmora.Vellmora.popover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window takes the size the view asks for
    layout->addWidget(content);
}

void PopoverWindow::showUnder(const QPoint& anchor) {
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    QPoint topLeft(anchor.x() - width() / 2, anchor.y() + 6);
    // A panel at the bottom: open above the click instead.
    if (topLeft.y() + height() > area.bottom()) topLeft.setY(anchor.y() - height() - 6);
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    move(topLeft);
    show();
    raise();
    activateWindow();
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (told) return;
    told = true;
    if (onClosed) onClosed();
    // Hidden by any means (Escape, a click outside, the close action): the view tree goes with it.
    if (!testAttribute(Qt::WA_DeleteOnClose) || isVisible()) return;
    deleteLater();
}
