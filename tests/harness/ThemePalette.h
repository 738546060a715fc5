// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Theme.h"

#include <QApplication>
#include <QPalette>

namespace test {

// The application's palette with the theme's window, control and label colours of one appearance, as a
// desktop in that appearance would hand it to a window.
inline QPalette themePalette(Appearance appearance) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, Theme::windowBackground(appearance));
    palette.setColor(QPalette::Base, Theme::controlBackground(appearance));
    palette.setColor(QPalette::Button, Theme::controlBackground(appearance));
    palette.setColor(QPalette::Text, Theme::labelColor(appearance));
    palette.setColor(QPalette::WindowText, Theme::labelColor(appearance));
    palette.setColor(QPalette::ButtonText, Theme::labelColor(appearance));
    return palette;
}

} // namespace test
