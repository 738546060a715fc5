// SPDX-License-Identifier: MIT
#include "Style/WindowShape.h"

#include "Platform/X11Compositor.h"

#include <QRegion>
#include <QWidget>

namespace WindowShape {

// Reports whether compositing is missing, and masks a window to a shape's outline flattened to
// whole pixels, without soft edges.
bool isNeeded() {
    return !X11Compositor::isRunning();
}

void cut(QWidget& window, const SurfaceShape& shape) {
    window.setMask(QRegion(shape.path().toFillPolygon().toPolygon()));
}

} // namespace WindowShape
