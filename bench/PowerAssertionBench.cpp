// SPDX-License-Identifier: MIT
// Run under the test services for the D-Bus round trip:
//   tests/harness/run-with-services -- build/bench/PowerAssertionBench
#include "BenchMain.h"
#include "Engine/PowerAssertionManager.h"
#include "Engine/SystemPowerAssertions.h"
#include "FakeScheduler.h"
#include "Platform/PowerInhibitor.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Measures keeping the computer awake at three depths: the manager's reconcile alone, the
// inhibitor's calls to a mock logind over D-Bus, and the manager on the real provider while that
// mock is stopped. The last two need the test services and skip with an error without them. The
// provider here answers every create with id 1 and ignores the rest, so the first benchmark holds
// no platform work.
struct NullProvider : PowerAssertionProviding {
    Result<uint32_t> create(PowerSession::Mode, const QString&) override { return 1u; }
    void setName(const QString&, uint32_t) override {}
    void release(uint32_t) override {}
};

void ReconcileWithoutPlatformChange(benchmark::State& state) {
    NullProvider provider;
    test::FakeScheduler scheduler;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock returns the same instant on every call, so the session below stays an hour from
    // its end however long the loop runs.
    PowerAssertionManager manager(provider, scheduler, [now] { return now; });
    std::vector<RuleActivation> rules;
    // Arg(0) leaves the manual session alone; Arg(5) adds five activations in the same mode as
    // that session.
    for (int i = 0; i < state.range(0); ++i)
        rules.push_back({QUuid::createUuid(), QStringLiteral("Rule %1").arg(i), PowerSession::Mode::system});
    manager.setRuleActivations(rules);
    manager.setManualSession(PowerSession{QUuid::createUuid(),
                                          PowerSession::Mode::system,
                                          "Manual",
                                          now,
                                          now.addSecs(3600),
                                          PowerSession::Source::manual,
                                          {}});
    // The first pass over the new input runs untimed, so the loop measures only repeats with
    // nothing changed.
    manager.reconcile();
    for (auto _ : state)
        manager.reconcile();
}
BENCHMARK(ReconcileWithoutPlatformChange)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

void LogindCreateRenameRelease(benchmark::State& state) {
    if (!test::servicesRunning()) {
        state.SkipWithError("needs tests/harness/run-with-services");
        return;
    }
    test::MockService logind("logind", test::Bus::System, "org.freedesktop.login1");
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    // Waits until the inhibitor reports itself settled, so the time until the calls are done is
    // measured too, not just the time to issue them.
    const auto settle = [&] { test::waitUntil([&] { return inhibitor.isSettled(); }); };
    for (auto _ : state) {
        const uint32_t id = inhibitor.create(false, "Vellmora: Manual");
        settle();
        // Renamed only after the create has settled, so the two steps do not overlap. No settle
        // follows the release, so an iteration ends as soon as that call returns.
        inhibitor.rename(id, "Vellmora: Rendering");
        settle();
        inhibitor.release(id);
    }
}
BENCHMARK(LogindCreateRenameRelease)->Unit(benchmark::kMillisecond)->Iterations(200);

// The main thread's longest stall while 10 Starts (each followed by a Stop) run against a logind that
// hangs (SIGSTOP), inside a real event loop: a 1 ms timer notes every gap between its turns, and each
// Start and Stop call is timed on its own.
void StallDuringStartsWithFrozenLogind(benchmark::State& state) {
    if (!test::servicesRunning()) {
        state.SkipWithError("needs tests/harness/run-with-services");
        return;
    }
    test::MockService logind("logind", test::Bus::System, "org.freedesktop.login1");
    PowerInhibitor inhibitor(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    SystemPowerAssertions provider(inhibitor);
    test::FakeScheduler scheduler;
    PowerAssertionManager manager(provider, scheduler, [] { return QDateTime::currentDateTimeUtc(); });
    // Stopped only after the inhibitor, provider and manager exist, so that their construction
    // does not meet a hanging service.
    logind.freeze();
    qint64 longestGap = 0;
    qint64 longestCall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        // The slot runs on the main thread, so a blocking call there delays it. Turns at 10 ms and
        // 45 ms record a gap of 35 ms.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
        const auto timed = [&](const std::function<void()>& step) {
            QElapsedTimer call;
            call.start();
            step();
            longestCall = std::max(longestCall, call.nsecsElapsed());
        };
        QEventLoop loop;
        int step = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // Steps 0 to 19 alternate, even ones starting a session and odd ones stopping it, ten
            // of each; the next timeout ends the loop.
            if (step == 20) return loop.quit();
            if (step++ % 2 == 0)
                timed([&] {
                    manager.setManualSession(PowerSession{QUuid::createUuid(), PowerSession::Mode::display,
                                                          "Manual", QDateTime::currentDateTimeUtc(),
                                                          std::nullopt, PowerSession::Source::intent,
                                                          std::nullopt});
                    manager.reconcile();
                });
            else
                timed([&] {
                    manager.setManualSession(std::nullopt);
                    manager.reconcile();
                });
        });
        // Started right before the timers: with last at 0, the first gap counts from here.
        clock.start();
        ticker.start(1);
        driver.start(20);
        loop.exec();
        // The stretch from the last tick to the end of the loop has no later tick to record it, so
        // it is added by hand.
        longestGap = std::max(longestGap, clock.nsecsElapsed() - last);
    }
    // Resumed before the locals are destroyed, so the inhibitor and the mock are torn down with
    // the service running again.
    logind.thaw();
    // Nanoseconds to milliseconds: 35,000,000 becomes 35. These counters are the result; the
    // benchmark's own time mostly reflects the 20 ms spacing of the steps.
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap) / 1e6;
    state.counters["longest_call_ms"] = static_cast<double>(longestCall) / 1e6;
}
BENCHMARK(StallDuringStartsWithFrozenLogind)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
