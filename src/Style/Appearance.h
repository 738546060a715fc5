// SPDX-License-Identifier: MIT
#pragma once

// Whether a palette is light or dark; the colours and symbols follow it.
enum class Appearance { light, dark };
