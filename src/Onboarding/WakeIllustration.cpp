// SPDX-License-Identifier: MIT
#include "Onboarding/WakeIllustration.h"

#include "Blocks/CountdownRing.h"
#include "Style/Environment.h"
#include "Style/Theme.h"
#include "Style/WakeOwl.h"

#include <QEvent>
#include <QGridLayout>

// Stacks an owl on a progress ring in one grid cell and plays a short sequence on showing. Showing
// tints the owl, then either sets the end state directly or runs timed steps; hiding cancels them.
// Both routes use the same two setters, which record the value for the accessors and pass it to
// the child widget.
WakeIllustration::WakeIllustration(QWidget* parent) : QWidget(parent) {
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    progressRing = new CountdownRing(0, true, 9, this);
    progressRing->setFixedSize(124, 124);
    wakeOwl = new WakeOwl(false, this);
    wakeOwl->setFixedSize(60, 60);
    layers->addWidget(progressRing, 0, 0, Qt::AlignCenter);
    layers->addWidget(wakeOwl, 0, 0, Qt::AlignCenter);
}

void WakeIllustration::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tint();
    if (Environment::of(this).reduceMotion) {
        // The same end state as the sequence: three quarters full, eyes open.
        setFill(0.75);
        setOpen(true);
        return;
    }
    sequence.run({
        {0, [this] { setFill(0.75); }},
        {500, [this] { setOpen(true); }},
        {3000, [this] { setOpen(false); }},
        {300, [this] { setOpen(true); }},
    });
}

void WakeIllustration::hideEvent(QHideEvent* event) {
    sequence.cancel();
    QWidget::hideEvent(event);
}

void WakeIllustration::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The owl is handed a colour, so it needs the new accent when the palette changes.
    if (event->type() == QEvent::PaletteChange) tint();
}

void WakeIllustration::tint() {
    wakeOwl->setColor(Theme::accent(Environment::of(this).appearance));
}

void WakeIllustration::setFill(double value) {
    ringFill = value;
    progressRing->setUp(value, true);
}

void WakeIllustration::setOpen(bool value) {
    open = value;
    wakeOwl->setAwake(value);
}
