// SPDX-License-Identifier: MIT
// The libFuzzer entry of one target, chosen when it is built.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Target* target = fuzz::find(VELLMORA_FUZZ_TARGET);
    return target->run(data, size);
}
