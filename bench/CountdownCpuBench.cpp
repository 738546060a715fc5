// SPDX-License-Identifier: MIT
// What the open popover costs while a timed session counts down: the process's CPU time and context
// switches over ten seconds of a real event loop, the popover shown in its window, the clock the
// system's. Run offscreen by default; under Xvfb with QT_QPA_PLATFORM=xcb.
#include "BenchMain.h"
#include "Blocks/CountdownRing.h"
#include "PopoverFixture.h"
#include "Tray/CountdownHeader.h"
#include "Tray/PopoverView.h"
#include "Tray/PopoverWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <map>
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

// Every paint event of the process: how many, and how much area they covered.
struct PaintCounter : QObject {
    long paints = 0;
    double area = 0;
    std::map<QString, std::pair<long, double>> byClass;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto& [count, classArea] = byClass[QString::fromLatin1(object->metaObject()->className())];
        ++paints;
        ++count;
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
            area += double(r.width()) * r.height();
            classArea += double(r.width()) * r.height();
        }
        return false;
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
    // 0: a session until stopped, the same popover with no countdown to draw.
    f.model->select(state.range(0) > 0 ? DurationChoice::custom(int(state.range(0)))
                                       : DurationChoice::preset(DurationPreset::indefinite));
    f.model->start(std::nullopt, PowerSession::Source::manual);
    PopoverWindow window(new PopoverView(*f.model));
    window.show();
    f.model->setPopoverVisible(true); // as the status item says when it opens the popover
    f.model->refreshTickers();
    spinFor(1500); // the opening motions settle
    const int seconds = 10;
    for (auto _ : state) {
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        const Usage before = Usage::now();
        spinFor(seconds * 1000);
        const Usage after = Usage::now();
        qApp->removeEventFilter(&counter);
        state.counters["paints"] = double(counter.paints);
        state.counters["painted_px"] = counter.area;
        if (qEnvironmentVariableIsSet("VELLMORA_BENCH_PAINTS"))
            for (const auto& [name, paints] : counter.byClass)
                qInfo("%s: %ld paints, %.0f px", qPrintable(name), paints.first, paints.second);
        state.counters["cpu_s"] = after.cpuSeconds - before.cpuSeconds;
        state.counters["core_percent"] = 100 * (after.cpuSeconds - before.cpuSeconds) / seconds;
        state.counters["switches"] = double(after.switches - before.switches);
    }
}
// Sessions of 1 minute, 15 minutes and 8 hours: the ring's head moves 6.5, 0.4 and 0.01 pixels a second
// (twice that in device pixels at scale 2); and, for comparison, one until stopped.
BENCHMARK(BM_PopoverOpenOnTimedSession)
    ->Arg(1)
    ->Arg(15)
    ->Arg(480)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// One frame of the ring's head alone, the popover open on a long session: the ring repainted where its
// head lies, at once (paint and flush), so the time is what such a frame costs.
void BM_RingHeadFrame(benchmark::State& state) {
    popover::Fixture f;
    f.model->start(std::optional<double>(3600), PowerSession::Mode::display, PowerSession::Source::manual);
    PopoverWindow window(new PopoverView(*f.model));
    window.show();
    spinFor(1500);
    CountdownRing* ring = window.findChild<CountdownHeader*>()->ring();
    const QRect head = CountdownRing::headBounds(QRectF(ring->rect()), ring->drawnShare(), ring->lineWidth())
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2);
    for (auto _ : state)
        ring->repaint(head);
}
BENCHMARK(BM_RingHeadFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::run<QApplication>(argc, argv);
}
