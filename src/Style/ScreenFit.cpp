// SPDX-License-Identifier: MIT
#include "Style/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// A window that is not shown yet has no frame to measure; this is a typical one.
constexpr QSize typicalFrame(8, 40);

const QScreen* screenOf(const QWidget& window) {
    const QWidget* top = window.window();
    return top->screen() ? top->screen() : QGuiApplication::primaryScreen();
}
} // namespace

QSize sizeOnScreen(const QWidget& window, const QSize& wanted) {
    const QScreen* screen = screenOf(window);
    if (!screen) return wanted;
    return wanted.boundedTo(screen->availableGeometry().size() - typicalFrame);
}

void fitOnScreen(QWidget& window, bool centre) {
    const QScreen* screen = screenOf(window);
    if (!screen) return;
    // The title bar and edges take room of their own.
    const QRect room = screen->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize edges = frame.isEmpty() ? typicalFrame : frame;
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
