// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Runs the benchmarks named on the command line under a Qt application of the given kind.
template <typename Application> int run(int argc, char** argv) {
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
