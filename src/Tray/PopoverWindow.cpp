// SPDX-License-Identifier: MIT
#include "Tray/PopoverWindow.h"

#include <QVBoxLayout>

PopoverWindow::PopoverWindow(QWidget* content) {
    setObjectName(QStringLiteral("org.vellmora.Vellmora.popover"));
    setCornerRadius(12); // the popover view's own corners
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window takes the size the view asks for
    if (content) layout->addWidget(content);
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    PopupWindow::hideEvent(event);
    if (told) return;
    told = true;
    emit closed();
    // A popup hidden by a click outside is not closed; it goes all the same, with its view tree.
    deleteLater();
}
