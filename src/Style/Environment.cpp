// SPDX-License-Identifier: MIT
#include "Style/Environment.h"

#include "Platform/AccessibilitySettings.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {

// Stores the accessibility settings as dynamic properties on a QObject and finds them by walking
// from a widget up its parents to the application. set writes the three properties and then
// repaints; of reads them back and adds the appearance from the palette; follow copies the
// system's settings onto the application, now and on each change.
constexpr const char* reduceMotionKey = "vellmoraReduceMotion";
constexpr const char* reduceTransparencyKey = "vellmoraReduceTransparency";
constexpr const char* increaseContrastKey = "vellmoraIncreaseContrast";

const QObject* carrier(const QWidget* widget) {
    // Only the reduce-motion key is tested, so a carrier must hold all three; the nearest one
    // supplies them all, with no mixing between levels.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(reduceMotionKey).isValid()) return w;
    return qApp;
}

void repaint(QObject* target) {
    if (auto* w = qobject_cast<QWidget*>(target)) {
        w->update();
        for (QWidget* child : w->findChildren<QWidget*>())
            child->update();
        return;
    }
    for (QWidget* w : QApplication::allWidgets())
        w->update();
}

} // namespace

Environment Environment::of(const QWidget* widget) {
    Environment e;
    if (const QObject* c = carrier(widget)) {
        e.reduceMotion = c->property(reduceMotionKey).toBool();
        e.reduceTransparency = c->property(reduceTransparencyKey).toBool();
        e.increaseContrast = c->property(increaseContrastKey).toBool();
    }
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    // Lightness runs from 0 to 255: a window colour of 127 counts as dark, 128 as light.
    e.appearance = palette.color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
    return e;
}

void Environment::set(QObject* target, const Environment& environment) {
    if (!target) return;
    target->setProperty(reduceMotionKey, environment.reduceMotion);
    target->setProperty(reduceTransparencyKey, environment.reduceTransparency);
    target->setProperty(increaseContrastKey, environment.increaseContrast);
    repaint(target);
}

void Environment::follow(AccessibilitySettings& settings) {
    auto apply = [&settings] {
        Environment e;
        e.reduceMotion = settings.reduceMotion();
        e.reduceTransparency = settings.reduceTransparency();
        e.increaseContrast = settings.increaseContrast();
        Environment::set(qApp, e);
    };
    // Connecting alone would leave the application without these values until the next change.
    apply();
    QObject::connect(&settings, &AccessibilitySettings::changed, qApp, apply);
}
