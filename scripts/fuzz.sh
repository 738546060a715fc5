#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Build the libFuzzer targets with clang in build-fuzz and run each for a bounded time (FUZZ_SECONDS,
# default 10) from its seed corpus. An input that crashes a target is written to
# tests/fixtures/fuzz/<target>/, where the test suite replays it; keep it there once fixed.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
vellmora_install_packages
seconds=${FUZZ_SECONDS:-10}
VELLMORA_BUILD=${VELLMORA_FUZZ_BUILD:-$VELLMORA_ROOT/build-fuzz}
build=$VELLMORA_BUILD
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# clang for the C sources too (the generated Wayland protocol code): with gcc as the C compiler CMake links
# gcc's sanitizer runtimes beside clang's, and the targets refuse to start.
VELLMORA_TARGETS=fuzz-all vellmora_build -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DBUILD_TESTING=OFF -DVELLMORA_FUZZ=ON

failed=0
for target in settings rules desktop-entry sensors; do
  corpus=$(mktemp -d)
  cp "$VELLMORA_ROOT/fuzz/corpus/$target/"* "$corpus/"
  fixtures=$VELLMORA_ROOT/tests/fixtures/fuzz/$target
  mkdir -p "$fixtures"
  dict=()
  [ ! -f "$VELLMORA_ROOT/fuzz/dict/$target.dict" ] || dict=(-dict="$VELLMORA_ROOT/fuzz/dict/$target.dict")
  echo "fuzz: $target for ${seconds} s"
  if ! "$build/fuzz/fuzz-$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$fixtures/" -print_final_stats=1 "$corpus" 2>"$build/fuzz-$target.log"; then
    echo "fuzz: $target failed; the input is in $fixtures (log: $build/fuzz-$target.log)"
    tail -40 "$build/fuzz-$target.log"
    failed=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/fuzz-$target.log" | tail -2
  fi
  rm -rf "$corpus"
done
exit $failed
