// SPDX-License-Identifier: MIT
#include "Tray/GlassGroup.h"

#include <QVBoxLayout>

// Wraps one content widget in a layout without margins and copies its size policy once, so the
// group is laid out like the content itself; a null content leaves the group empty.
GlassGroup::GlassGroup(double spacing, QWidget* content, QWidget* parent)
    : QWidget(parent), groupSpacing(spacing), inner(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content) layout->addWidget(content);
    setSizePolicy(content ? content->sizePolicy() : QSizePolicy());
}
