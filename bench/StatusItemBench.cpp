// SPDX-License-Identifier: MIT
// tests/harness/run-with-services -- build/bench/StatusItemBench
#include "BenchMain.h"
#include "PopoverFixture.h"
#include "Tray/StatusItemController.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void LabelRefreshWithNothingChanged(benchmark::State& state) {
    popover::Fixture f;
    StatusItemController controller(*f.model);
    f.model->start(DurationChoice::preset(DurationPreset::hours2), PowerSession::Source::manual);
    // Draws the started session's label before the count is read, so that redraw is not charged to
    // the loop.
    controller.refresh();
    const int redraws = controller.redrawCount();
    for (auto _ : state)
        controller.refresh();
    // Compared once after the loop, so a single redraw in any iteration fails the run.
    if (controller.redrawCount() != redraws) state.SkipWithError("an unchanged label was redrawn");
}
BENCHMARK(LabelRefreshWithNothingChanged)->Unit(benchmark::kMicrosecond);

void LabelRedraw(benchmark::State& state) {
    popover::Fixture f;
    StatusItemController controller(*f.model);
    bool on = false;
    for (auto _ : state) {
        // Passes the flipped value: true on the first iteration, false on the second.
        f.settings->setTintIconWhenActive(on = !on);
        f.model->toggle(PowerSession::Source::manual);
        controller.refresh();
    }
}
BENCHMARK(LabelRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this comes before run;
    // an empty DISPLAY counts as unset.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::run<QApplication>(argc, argv);
}
