// SPDX-License-Identifier: MIT
#include "Style/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void fitOnScreen(QWidget& window, bool centre) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The title bar and edges take room of their own; a window that is not shown yet has none to
    // measure, so a typical frame is allowed for.
    const QRect room = screen->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize edges = frame.isEmpty() ? QSize(8, 40) : frame;
    const QSize most = (room.size() - edges).expandedTo(window.minimumSize());
    window.resize(window.size().boundedTo(most));
    QRect placed(window.pos(), window.size() + edges);
    if (centre)
        placed.moveCenter(room.center());
    else if (room.contains(placed))
        return; // where it was left
    placed.moveLeft(
        std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
    placed.moveTop(
        std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
    window.move(placed.topLeft());
}
