// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QString>

// The coloured icon of a sidebar row: the symbol in white on the icon gradient, 20 × 20.
namespace SidebarIcon {

constexpr int side = 20;
QPixmap pixmap(const QString& symbol, qreal devicePixelRatio = 1);

} // namespace SidebarIcon
