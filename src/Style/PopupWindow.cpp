// SPDX-License-Identifier: MIT
#include "Style/PopupWindow.h"

#include "Base/Log.h"
#include "Platform/PlasmaShellSurface.h"
#include "Platform/X11Struts.h"
#include "Style/WindowShape.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

QRect PopupWindow::availableArea(const QScreen& screen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return screen.availableGeometry();
    const QRect monitor = screen.geometry();
    const double scale = screen.devicePixelRatio();
    // A screen keeps its top left in device pixels; only its size is scaled.
    const QRect pixels(monitor.topLeft(), monitor.size() * scale);
    const auto area = X11Struts::availableArea(pixels);
    if (!area) return screen.availableGeometry();
    const QRect logical(monitor.topLeft() + (area->topLeft() - pixels.topLeft()) / scale,
                        area->size() / scale);
    return logical.intersected(screen.availableGeometry());
}

PopupWindow::PopupWindow(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a surface of ours to hang from, a Wayland compositor maps a popup as a small window of its
    // own and grabs nothing for it: a click on another window shows only as the focus going there.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (now && now == windowHandle()) {
            if (!hadFocus) qCDebug(Log::ui, "The popup has the keyboard focus");
            hadFocus = true;
        } else if (hadFocus && isVisible()) {
            close();
        }
    });
    // A click on the desktop or on GNOME's top bar moves no focus: all the window hears is the pointer
    // leaving. Once the pointer has been over it, leaving for longer than a reach to the panel closes it.
    awayTimer = new QTimer(this);
    awayTimer->setSingleShot(true);
    awayTimer->setInterval(awayMs);
    QObject::connect(awayTimer, &QTimer::timeout, this, [this] {
        if (isVisible() && !underMouse()) close();
    });
}

void PopupWindow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (awayTimer) awayTimer->stop();
}

void PopupWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (awayTimer) awayTimer->start();
}

PopupWindow::Edge PopupWindow::panelEdge(const QPoint& anchor, const QRect& screen, const QRect& available) {
    const QRect area = available.isValid() ? available : screen;
    // The vertical tests come first, so an anchor beyond the area in both directions, as in a
    // corner, counts as top or bottom.
    if (anchor.y() < area.top()) return Edge::top;
    if (anchor.y() > area.bottom()) return Edge::bottom;
    if (anchor.x() < area.left()) return Edge::left;
    if (anchor.x() > area.right()) return Edge::right;
    // Distances go to the screen's edges, not the area's. On a tie min_element() keeps the first
    // entry, so (10, 10) on a screen starting at the origin gives top.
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
    // The side a panel reserves, wherever the point is; else the edge nearest the point.
    Edge edge = panelEdge(point, screen, available);
    const std::pair<int, Edge> reserved[] = {{area.top() - screen.top(), Edge::top},
                                             {screen.bottom() - area.bottom(), Edge::bottom},
                                             {area.left() - screen.left(), Edge::left},
                                             {screen.right() - area.right(), Edge::right}};
    const auto widest = std::max_element(std::begin(reserved), std::end(reserved),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
    if (area.contains(point) && widest->first > 0) edge = widest->second;
    // On the panel: just past the area it reserves, or the screen's own edge when it reserves none.
    switch (edge) {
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

QRect PopupWindow::placement(const QSize& size, const QRect& item, const QRect& screen,
                             const QRect& available, int gap) {
    const QRect area = available.isValid() ? available : screen;
    const QPoint centre = item.center();
    QRect frame(QPoint(), size);
    // Beyond the item, or past the panel's inner side when the item lies on the panel.
    switch (panelEdge(centre, screen, available)) {
    case Edge::top:
        frame.moveTop(std::max(item.bottom(), area.top()) + gap);
        frame.moveLeft(centre.x() - size.width() / 2);
        break;
    case Edge::bottom:
        frame.moveBottom(std::min(item.top(), area.bottom()) - gap);
        frame.moveLeft(centre.x() - size.width() / 2);
        break;
    case Edge::left:
        frame.moveLeft(std::max(item.right(), area.left()) + gap);
        frame.moveTop(centre.y() - size.height() / 2);
        break;
    case Edge::right:
        frame.moveRight(std::min(item.left(), area.right()) - gap);
        frame.moveTop(centre.y() - size.height() / 2);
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

void PopupWindow::showAt(const QRect& item, int gap) {
    anchored = true;
    anchorItem = item;
    anchorGap = gap;
    shaped = cornerRadius > 0 && WindowShape::isNeeded();
    adjustSize();
    fitRoom();
    place();
    // Where the compositor maps the popup as a window of its own, KDE would list it as a task.
    if (QGuiApplication::platformName() == QLatin1String("wayland") && !isVisible()) {
        create();
        if (const auto marked = PlasmaShellSurface::skipTaskbar(*windowHandle()); !marked)
            qCDebug(Log::ui, "The popup may show as a task: %s", qPrintable(marked.error().message));
    }
    show();
}

QScreen* PopupWindow::shownScreen() const {
    QScreen* screen = anchored ? QGuiApplication::screenAt(anchorItem.center()) : this->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

QRect PopupWindow::roomOnScreen() const {
    const QScreen* screen = shownScreen();
    if (!screen) return {};
    return availableArea(*screen).adjusted(anchorGap, anchorGap, -anchorGap, -anchorGap);
}

void PopupWindow::place() {
    QScreen* screen = shownScreen();
    const QRect frame = placement(size(), anchorItem, screen ? screen->geometry() : QRect(),
                                  screen ? availableArea(*screen) : QRect(), anchorGap);
    if (frame.topLeft() != pos()) move(frame.topLeft());
}

void PopupWindow::setCornerRadius(double radius) {
    cornerRadius = radius;
}

void PopupWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new height keeps the side facing the panel where it was.
    if (anchored) place();
    if (shaped) WindowShape::cut(*this, {QRectF(rect()), cornerRadius});
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
