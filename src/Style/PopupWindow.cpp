// SPDX-License-Identifier: MIT
#include "Style/PopupWindow.h"

#include "Platform/X11Compositor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <algorithm>

PopupWindow::PopupWindow(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a surface of ours to hang from, a Wayland compositor maps a popup as a small window of its
    // own and grabs nothing for it: a click elsewhere shows only as the focus going to that window.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now && now == windowHandle())
                hadFocus = true;
            else if (hadFocus && isVisible())
                close();
        });
}

PopupWindow::Edge PopupWindow::panelEdge(const QPoint& anchor, const QRect& screen, const QRect& available) {
    const QRect area = available.isValid() ? available : screen;
    if (anchor.y() < area.top()) return Edge::top;
    if (anchor.y() > area.bottom()) return Edge::bottom;
    if (anchor.x() < area.left()) return Edge::left;
    if (anchor.x() > area.right()) return Edge::right;
    const std::pair<int, Edge> distances[] = {{anchor.y() - screen.top(), Edge::top},
                                              {screen.bottom() - anchor.y(), Edge::bottom},
                                              {anchor.x() - screen.left(), Edge::left},
                                              {screen.right() - anchor.x(), Edge::right}};
    return std::min_element(std::begin(distances), std::end(distances),
                            [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

QPoint PopupWindow::panelPoint(const QPoint& point, const QRect& screen, const QRect& available) {
    const QRect area = available.isValid() ? available : screen;
    const int x = std::clamp(point.x(), area.left(), area.right());
    const int y = std::clamp(point.y(), area.top(), area.bottom());
    // On the panel: just past the area it reserves, or the screen's own edge when it reserves none.
    switch (panelEdge(point, screen, available)) {
    case Edge::top:
        return {x, std::max(screen.top(), area.top() - 1)};
    case Edge::bottom:
        return {x, std::min(screen.bottom(), area.bottom() + 1)};
    case Edge::left:
        return {std::max(screen.left(), area.left() - 1), y};
    case Edge::right:
        return {std::min(screen.right(), area.right() + 1), y};
    }
    return point;
}

QRect PopupWindow::placement(const QSize& size, const QPoint& anchor, const QRect& screen,
                             const QRect& available, int gap) {
    const QRect area = available.isValid() ? available : screen;
    QRect frame(QPoint(), size);
    // Beyond the anchor, or past the panel's inner side when the anchor lies on the panel.
    switch (panelEdge(anchor, screen, available)) {
    case Edge::top:
        frame.moveTop(std::max(anchor.y(), area.top()) + gap);
        frame.moveLeft(anchor.x() - size.width() / 2);
        break;
    case Edge::bottom:
        frame.moveBottom(std::min(anchor.y(), area.bottom()) - gap);
        frame.moveLeft(anchor.x() - size.width() / 2);
        break;
    case Edge::left:
        frame.moveLeft(std::max(anchor.x(), area.left()) + gap);
        frame.moveTop(anchor.y() - size.height() / 2);
        break;
    case Edge::right:
        frame.moveRight(std::min(anchor.x(), area.right()) - gap);
        frame.moveTop(anchor.y() - size.height() / 2);
        break;
    }
    if (area.isValid()) {
        frame.moveLeft(
            std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
        frame.moveTop(
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    }
    return frame;
}

void PopupWindow::showAt(const QPoint& anchor, int gap) {
    anchored = true;
    anchorPoint = anchor;
    anchorGap = gap;
    shaped = cornerRadius > 0 && !X11Compositor::isRunning();
    adjustSize();
    fitRoom();
    place();
    show();
}

QScreen* PopupWindow::shownScreen() const {
    QScreen* screen = anchored ? QGuiApplication::screenAt(anchorPoint) : this->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

QRect PopupWindow::roomOnScreen() const {
    const QScreen* screen = shownScreen();
    if (!screen) return {};
    return screen->availableGeometry().adjusted(anchorGap, anchorGap, -anchorGap, -anchorGap);
}

void PopupWindow::place() {
    QScreen* screen = shownScreen();
    const QRect frame = placement(size(), anchorPoint, screen ? screen->geometry() : QRect(),
                                  screen ? screen->availableGeometry() : QRect(), anchorGap);
    if (frame.topLeft() != pos()) move(frame.topLeft());
}

void PopupWindow::setCornerRadius(double radius) {
    cornerRadius = radius;
}

void PopupWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new height keeps the side facing the panel where it was.
    if (anchored) place();
    if (shaped) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
