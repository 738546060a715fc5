// SPDX-License-Identifier: MIT
#include "Platform/MemoryRelief.h"

#include <QPixmapCache>
#include <malloc.h>

namespace MemoryRelief {

// Drops cached pixmaps before trimming the heap, so memory they free can go too.
void afterWindowClosed() {
    QPixmapCache::clear();
    malloc_trim(0);
}

void afterLaunch() {
    malloc_trim(0);
}

} // namespace MemoryRelief
