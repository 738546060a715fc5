// SPDX-License-Identifier: MIT
#include "Style/PopupWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

PopupWindow::PopupWindow(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
}

QRect PopupWindow::placement(const QSize& size, const QPoint& anchor, const QRect& available, int gap) {
    QRect frame(QPoint(anchor.x() - size.width() / 2, anchor.y() + gap), size);
    if (available.isValid()) {
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() - size.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), available.top(),
                                 std::max(available.top(), available.bottom() - size.height() + 1)));
    }
    return frame;
}

void PopupWindow::showBelow(const QPoint& anchor, int gap) {
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    adjustSize();
    setGeometry(placement(sizeHint().expandedTo(size()), anchor,
                          screen ? screen->availableGeometry() : QRect(), gap));
    show();
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
