// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

// A top-level window made no larger than the available area of its screen (never below its minimum)
// and moved so that its title bar and edges are on that screen; centred there when asked.
void fitOnScreen(QWidget& window, bool centre);

// The most of wanted that fits the available area of the screen a window is on (the primary screen
// before it is shown), with room for a title bar and edges.
QSize sizeOnScreen(const QWidget& window, const QSize& wanted);
