// SPDX-License-Identifier: MIT
// Key names read the keyboard layout from the X server afresh on every call; this is their cost.
// Needs DISPLAY (run it under tests/harness/run-with-services --x11).
#include "Engine/Shortcut.h"

#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>

namespace {
void keyNameOfALetter(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Shortcut::keyName(13));
}
BENCHMARK(keyNameOfALetter)->Unit(benchmark::kMicrosecond);

void keyNameOfASpecialKey(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Shortcut::keyName(49));
}
BENCHMARK(keyNameOfASpecialKey);

void parseTextForm(benchmark::State& state) {
    const QString text = QStringLiteral("Ctrl+Alt+Super+KEY_W");
    for (auto _ : state)
        benchmark::DoNotOptimize(Shortcut::fromRawValue(text));
}
BENCHMARK(parseTextForm);
} // namespace

BENCHMARK_MAIN();
