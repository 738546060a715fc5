// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A time span spoken in full units, at most two of them: from an hour on in hours and minutes
// (rounded up to a whole minute), below that in minutes and seconds (rounded up to a whole second).
// "1 hour, 30 minutes", "45 seconds". Empty for a span that is not a finite number
// or is too long to count.
QString spokenDuration(double seconds);
