// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A user-defaults key and what a read gives when nothing usable is stored under it.
template <class T> struct DefaultsKey {
    QString name;
    T defaultValue;
};
