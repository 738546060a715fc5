// SPDX-License-Identifier: MIT
#pragma once

#include "Style/SurfaceShape.h"

class QWidget;

// Where nothing composites translucent windows (X11 without a compositing manager) their transparent
// pixels show black; a window shape cuts them away, so a rounded surface keeps its corners.
namespace WindowShape {
// Whether a translucent window needs a shape on this display.
bool isNeeded();
// Cuts window down to shape (in the window's coordinates).
void cut(QWidget& window, const SurfaceShape& shape);
} // namespace WindowShape
