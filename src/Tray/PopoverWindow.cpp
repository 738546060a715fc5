// SPDX-License-Identifier: MIT
#include "Tray/PopoverWindow.h"

#include "Style/ScrollArea.h"
#include "Tray/PopoverView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

PopoverWindow::PopoverWindow(QWidget* view) : content(view) {
    setObjectName(QStringLiteral("org.vellmora.Vellmora.popover"));
    setCornerRadius(PopoverView::cornerRadius);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    area = newScrollArea(this);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    layout->addWidget(area);
    if (content) {
        area->setWidget(content);
        // The area fills its widget's ground, which would hide the window's beneath it.
        content->setAutoFillBackground(false);
        // The view's height changes as rows slide in and out; the window follows it.
        content->installEventFilter(this);
    }
    fitRoom();
}

void PopoverWindow::fitRoom() {
    if (!content) return;
    const QSize wanted = content->sizeHint();
    const QRect room = roomOnScreen();
    const int most = room.isValid() ? room.height() : wanted.height();
    const bool scrolls = wanted.height() > most;
    const int bar = scrolls ? area->verticalScrollBar()->sizeHint().width() : 0;
    const QSize size(wanted.width() + bar, std::min(wanted.height(), most));
    if (this->size() != size) setFixedSize(size);
}

bool PopoverWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content && event->type() == QEvent::LayoutRequest) fitRoom();
    return PopupWindow::eventFilter(watched, event);
}

void PopoverWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    PopoverView::paintGround(p, QRectF(rect()), *this, isShaped(), event->rect());
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    PopupWindow::hideEvent(event);
    if (told) return;
    told = true;
    emit closed();
    // A popup hidden by a click outside is not closed; it goes all the same, with its view tree.
    deleteLater();
}
