// SPDX-License-Identifier: MIT
// Building the owl glyph path (outline, both eyes, beak: all region operations) for one rectangle.
#include "BenchMain.h"
#include "Style/OwlGlyph.h"
#include "Style/WakeOwl.h"
#include "Style/WakeOwlShape.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// The width follows from the owl's own aspect at a height of 20. Benchmark arguments are whole
// numbers, so openness comes in as a percentage: 50 becomes 0.5.
static void BM_OwlGlyphPath(benchmark::State& state) {
    const QRectF rect(0, 0, 20 * owlAspect(), 20);
    const double openness = state.range(0) / 100.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(owlGlyphPath(rect, openness));
}
BENCHMARK(BM_OwlGlyphPath)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// Takes a square instead of the owl's proportions, and builds the shape anew in each iteration.
static void BM_WakeOwlShapeInView(benchmark::State& state) {
    const QRectF rect(0, 0, 64, 64);
    for (auto _ : state)
        benchmark::DoNotOptimize(WakeOwlShape{0.5}.path(rect));
}
BENCHMARK(BM_WakeOwlShapeInView)->Unit(benchmark::kMicrosecond);

static void BM_GlyphImage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(WakeOwl::glyphImage(true, std::nullopt, 15, 2));
}
BENCHMARK(BM_GlyphImage)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Set whatever the caller chose, and before the application object, which reads it when built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::run<QGuiApplication>(argc, argv);
}
