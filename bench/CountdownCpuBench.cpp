// SPDX-License-Identifier: MIT
// What the open popover costs while a timed session counts down: the process's CPU time and context
// switches over ten seconds of a real event loop, the popover shown in its window, the clock the
// system's. Run offscreen by default; under Xvfb with QT_QPA_PLATFORM=xcb.
#include "BenchMain.h"
#include "PopoverFixture.h"
#include "Tray/PopoverView.h"
#include "Tray/PopoverWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

struct Usage {
    double cpuSeconds = 0;
    long switches = 0;
    static Usage now() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_nvcsw + u.ru_nivcsw};
    }
};

void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The popover over a model on the system clock: the fixture's own clock stands still.
void BM_PopoverOpenOnTimedSession(benchmark::State& state) {
    popover::Fixture f;
    const auto clock = [] { return QDateTime::currentDateTimeUtc(); };
    f.model.reset();
    f.power = std::make_unique<PowerAssertionManager>(f.provider, f.powerDeadline, clock);
    f.model = std::make_unique<AppModel>(*f.settings, *f.power, f.sensors, f.rulesScheduler, f.notifier,
                                         f.hotkeys, clock, std::make_unique<test::FakeScheduler>());
    f.model->startMonitoring();
    f.model->select(DurationChoice::custom(state.range(0)));
    f.model->start(std::nullopt, PowerSession::Source::manual);
    PopoverWindow window(new PopoverView(*f.model));
    window.show();
    f.model->setPopoverVisible(true); // as the status item says when it opens the popover
    f.model->refreshTickers();
    spinFor(1500); // the opening motions settle
    const int seconds = 10;
    for (auto _ : state) {
        const Usage before = Usage::now();
        spinFor(seconds * 1000);
        const Usage after = Usage::now();
        state.counters["cpu_s"] = after.cpuSeconds - before.cpuSeconds;
        state.counters["core_percent"] = 100 * (after.cpuSeconds - before.cpuSeconds) / seconds;
        state.counters["switches"] = double(after.switches - before.switches);
    }
}
// Sessions of 1 minute, 15 minutes and 8 hours: the ring's head moves 6.5, 0.4 and 0.01 pixels a second.
BENCHMARK(BM_PopoverOpenOnTimedSession)->Arg(1)->Arg(15)->Arg(480)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::run<QApplication>(argc, argv);
}
