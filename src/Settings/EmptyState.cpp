// SPDX-License-Identifier: MIT
#include "Settings/EmptyState.h"

#include "Blocks/PaneLabel.h"
#include "Style/Environment.h"
#include "Style/Symbol.h"
#include "Style/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {
// Draws a centred column of symbol, title and message for a list with nothing in it. The texts are
// set once in the constructor, while the symbol is a pixmap with its colour painted in, so
// drawSymbol() runs at construction and again on each palette change.
constexpr int symbolSize = 30;
}

EmptyState::EmptyState(const QString& symbol, const QString& titleText, const QString& messageText,
                       QWidget* parent)
    : QWidget(parent), symbolName(symbol) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignCenter);
    image = new QLabel(this);
    image->setAlignment(Qt::AlignCenter);
    // A fixed height of 34 px keeps the column steady whatever pixmap is set.
    image->setFixedHeight(symbolSize + 4);
    title = new PaneLabel(titleText, TextStyle::headline, false, this);
    title->setAlignment(Qt::AlignCenter);
    message = new PaneLabel(messageText, TextStyle::callout, true, this);
    message->setWrapping(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(image);
    layout->addWidget(title);
    layout->addWidget(message);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // One element for assistive tools: the children speak through the container.
    setAccessibleName(titleText);
    setAccessibleDescription(messageText);
    image->setAccessibleName(QString());
    drawSymbol();
}

void EmptyState::changeEvent(QEvent* event) {
    // The labels' pixmap does not follow the palette by itself; without this the symbol would keep
    // the colour of the previous appearance.
    if (event->type() == QEvent::PaletteChange) drawSymbol();
    QWidget::changeEvent(event);
}

void EmptyState::drawSymbol() {
    const Appearance a = Environment::of(this).appearance;
    image->setPixmap(Symbol::pixmap(symbolName, symbolSize, Theme::secondary(a), devicePixelRatioF()));
}
