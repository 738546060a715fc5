// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// A top-level window made no larger than the available area of its screen (never below its minimum)
// and moved so that its title bar and edges are on that screen; centred there when asked.
void fitOnScreen(QWidget& window, bool centre);
