// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace test {

// What the screen shows of a translucent widget that is repainted only where it (or a widget inside it)
// asks to be: each paint's region is cleared and drawn again, as the window's backing store does, at a
// scale factor.
struct RepaintedScreen : QObject {
    RepaintedScreen(QWidget& widget, double scale) : widget(widget), image(render(widget, scale)) {
        qApp->installEventFilter(this);
    }
    ~RepaintedScreen() override { qApp->removeEventFilter(this); }

    static QImage render(QWidget& widget, double scale, const QRegion& region = {}, QImage image = {}) {
        if (image.isNull()) {
            image = QImage((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
        }
        const QRegion part = region.isEmpty() ? QRegion(widget.rect()) : region;
        {
            QPainter p(&image);
            p.setClipRegion(part);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillRect(widget.rect(), Qt::transparent);
        }
        widget.render(&image, part.boundingRect().topLeft(), part);
        return image;
    }
    // Draws what was repainted since the last call; returns where that was, in the widget's coordinates.
    QRegion catchUp() {
        const QRegion region = std::exchange(pending, QRegion());
        qApp->removeEventFilter(this);
        if (!region.isEmpty()) image = render(widget, image.devicePixelRatio(), region, image);
        qApp->installEventFilter(this);
        return region;
    }
    bool eventFilter(QObject* object, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(object);
        if (e->type() == QEvent::Paint && w && (w == &widget || widget.isAncestorOf(w)))
            pending += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(&widget, QPoint()));
        return false;
    }

    QWidget& widget;
    QImage image;
    QRegion pending;
};

// The largest difference of a channel between two pictures of the same size, over the pixels whose
// centre (in device-independent coordinates) counts.
inline int largestDifference(const QImage& a, const QImage& b,
                             const std::function<bool(const QPointF&)>& counts) {
    int most = 0;
    const double scale = a.devicePixelRatio();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!counts(QPointF((x + 0.5) / scale, (y + 0.5) / scale))) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

} // namespace test
