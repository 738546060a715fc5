// SPDX-License-Identifier: MIT
#pragma once

class QScrollArea;
class QWidget;

// A frameless scroll area that scrolls only up and down, around a window's controls, with the style's
// own scroll bar. It is no Tab stop of its own, which would show nothing: its controls take the
// keyboard and scroll into view.
QScrollArea* newScrollArea(QWidget* parent = nullptr);
