// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// One setting, declared once: its key in the settings file, the value a read gives when nothing usable is
// stored, and the key it had before a rename. Reading, writing and the reset follow from it; which values
// are allowed follows from its type (a case of the enumeration by its raw text, a Boolean, an integer).
template <class T> struct DefaultsKey {
    QString name;
    T defaultValue;
    // Read while nothing is stored under `name`; the next write goes under `name` and removes it.
    QString formerName = {};
    // Announced through the store's signals; the window's frame is stored, but nothing reacts to it.
    bool announced = true;
};
