// SPDX-License-Identifier: MIT
// The popover from nothing to its first frame: the view tree built on the model, laid out and painted
// into an offscreen image (what the window shows first).
#include "BenchMain.h"
#include "PopoverFixture.h"
#include "Tray/PopoverView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

void firstFrame(benchmark::State& state, popover::Fixture& f) {
    for (auto _ : state) {
        PopoverView view(*f.model);
        view.adjustSize();
        QImage frame = view.grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// The first popover of the process: fonts, the icon theme and the style are loaded on the way.
void BM_PopoverFirstFrameCold(benchmark::State& state) {
    popover::Fixture f;
    firstFrame(state, f);
}
BENCHMARK(BM_PopoverFirstFrameCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PopoverFirstFrameIdle(benchmark::State& state) {
    popover::Fixture f;
    firstFrame(state, f);
}
BENCHMARK(BM_PopoverFirstFrameIdle)->Unit(benchmark::kMillisecond);

// A timed session, the Power Saver banner, the custom row and seven rules (four rows and the more-line).
void BM_PopoverFirstFrameBusy(benchmark::State& state) {
    popover::Fixture f;
    f.sensors.lowPower = true;
    f.sensors.send(SensorEvent::lowPowerModeChanged());
    QList<Rule> rules;
    for (int i = 0; i < 7; ++i)
        rules.append(f.displayRule());
    f.settings->setRules(rules);
    f.model->select(DurationChoice::custom(90));
    f.model->start(std::nullopt, PowerSession::Source::manual);
    firstFrame(state, f);
}
BENCHMARK(BM_PopoverFirstFrameBusy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::run<QApplication>(argc, argv);
}
