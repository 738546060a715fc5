// SPDX-License-Identifier: MIT
#include "Style/ScrollArea.h"

#include "Style/ScrollBarStyle.h"

#include <QScrollArea>

// Builds the area and restyles both its bars before handing it over; a given parent owns and
// deletes it.
QScrollArea* newScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    ScrollBarStyle::useFor(*area);
    return area;
}
