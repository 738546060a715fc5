// SPDX-License-Identifier: MIT
#pragma once

// Hands what a closed window left behind back to the system: Qt's pixmap cache (whose flush timer
// would otherwise wake the idle process half a minute later) and the heap's free pages.
namespace MemoryRelief {

void afterWindowClosed();
void afterLaunch();

} // namespace MemoryRelief
