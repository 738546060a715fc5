#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Build everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and run the whole
# suite there. Any report stops the test that made it, so the run fails on the first fault.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
vellmora_install_packages
VELLMORA_BUILD=${VELLMORA_ASAN_BUILD:-$VELLMORA_ROOT/build-asan}
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 with line tables only: the reports keep their file and line, and the build takes half the time.
vellmora_build -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
# Full stacks for allocations (the system's libraries have no frame pointers), so that a leak of theirs
# is matched by the suppressions, which name only what those libraries keep.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$VELLMORA_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Sanitized code runs several times slower: the tests' waits for the event loop allow for it.
export VELLMORA_TEST_SLOWDOWN=5
cd "$VELLMORA_BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
