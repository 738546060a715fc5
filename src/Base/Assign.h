// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

// Stores value into field only when it differs, and says whether it did: observed state emits its
// change signal only then, so writing an equal value tells no view.
template <class T, class U> bool assignIfDifferent(T& field, U&& value) {
    if (field == value) return false;
    field = std::forward<U>(value);
    return true;
}
