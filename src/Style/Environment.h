// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Appearance.h"

class QObject;
class QWidget;
class AccessibilitySettings;

// What a view reads from its surroundings: the accessibility settings and the appearance. The settings
// are set on the application (or, for a test or a preview, on any ancestor widget) and read upward.
struct Environment {
    bool reduceMotion = false;
    bool reduceTransparency = false;
    bool increaseContrast = false;
    Appearance appearance = Appearance::light;

    // The environment of a widget: the nearest ancestor (or the application) that carries the settings,
    // and the appearance of the widget's palette.
    static Environment of(const QWidget* widget);
    // Sets the accessibility settings on target (a widget or the application) and repaints what shows them.
    static void set(QObject* target, const Environment& environment);
    // Keeps the application's settings in step with the system's.
    static void follow(AccessibilitySettings& settings);

    bool operator==(const Environment&) const = default;
};
