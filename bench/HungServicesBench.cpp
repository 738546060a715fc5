// SPDX-License-Identifier: MIT
// The main thread while a system service hangs. Run under the test services:
//   tests/harness/run-with-services -- build/bench/HungServicesBench
#include "BenchMain.h"
#include "Engine/PowerSourceMonitor.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/PowerProfilesClient.h"
#include "Platform/SystemdUserUnits.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

// Runs ask every 100 ms for 3 s (past every client's call timeout, so the timeouts land inside) in a
// real event loop, while a 1 ms precise timer notes the longest gap between its turns.
qint64 longestStall(const std::function<void()>& ask) {
    // The lambdas below hold these locals by reference, which works because both timers end with
    // this function.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    // A coarse timer may fire late by itself, and that would be counted as a gap.
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // A turn can't come while ask blocks the thread, so a call that blocks for 200 ms shows up
        // as a gap of about 200 ms, against about 1 ms when idle.
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer driver;
    int asked = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Ticks 1 to 30 ask and tick 31 quits, about 3.1 s after the start, or later if the asks
        // block.
        if (asked++ == 30) return loop.quit();
        ask();
    });
    // Started right before the timers, so the first gap counts from zero.
    clock.start();
    ticker.start(1);
    driver.start(100);
    loop.exec();
    // Counts the stretch since the last turn too, which no later tick would note.
    return std::max(longest, clock.nsecsElapsed() - last);
}

// Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
void report(benchmark::State& state, qint64 longest) {
    state.counters["longest_gap_ms"] = static_cast<double>(longest) / 1e6;
}

// The service is started, then stopped with SIGSTOP: it owns its name and never answers.
template <typename Client>
void hung(benchmark::State& state, const QString& templ, test::Bus bus, const QString& name,
          const QJsonObject& parameters, const std::function<void(Client&)>& ask,
          const std::function<std::unique_ptr<Client>()>& make) {
    if (!test::servicesRunning()) {
        state.SkipWithError("needs tests/harness/run-with-services");
        return;
    }
    test::MockService service(templ, bus, name, parameters);
    if (!service.isRunning()) {
        state.SkipWithError("the mock service did not start");
        return;
    }
    // Frozen only once it runs, and before any client exists, so a client's constructor already
    // meets the silent service.
    service.freeze();
    qint64 longest = 0;
    for (auto _ : state) {
        // A fresh client per iteration carries no state over from the last. Its construction lies
        // outside longestStall and so isn't part of the reported gap.
        auto client = make();
        longest = std::max(longest, longestStall([&] { ask(*client); }));
    }
    // A stopped process doesn't act on a termination signal until it is continued, so it is woken
    // before the mock goes out of scope.
    service.thaw();
    report(state, longest);
}

// Each ask repeats both calls on the same monitor, so start runs 30 times on it.
void HungUPower(benchmark::State& state) {
    hung<PowerSourceMonitor>(
        state, QStringLiteral("upower"), test::Bus::System, QStringLiteral("org.freedesktop.UPower"), {},
        [](PowerSourceMonitor& monitor) {
            monitor.start();
            monitor.refresh();
        },
        [] {
            return std::make_unique<PowerSourceMonitor>(QDBusConnection::systemBus(), QStringLiteral("/sys"),
                                                        false);
        });
}
// One iteration already lasts over three seconds.
BENCHMARK(HungUPower)->Unit(benchmark::kMillisecond)->Iterations(1);

void HungPowerProfiles(benchmark::State& state) {
    hung<PowerProfilesClient>(
        state, test::templatePath(QStringLiteral("power_profiles")), test::Bus::System,
        QStringLiteral("org.freedesktop.UPower.PowerProfiles"), {},
        [](PowerProfilesClient& client) {
            client.watch();
            client.refresh();
        },
        [] { return std::make_unique<PowerProfilesClient>(QDBusConnection::systemBus()); });
}
BENCHMARK(HungPowerProfiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// The key names of a Wayland session come from localed's layout.
void HungLocaled(benchmark::State& state) {
    // This changes the environment of the whole process, so benchmarks that run later see it too.
    // QCoreApplication opens no display connection, so the name needs no compositor behind it.
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-bench");
    // The layout is asked without an object, so this empty type merely fills the client's place in
    // hung.
    struct Keys {};
    hung<Keys>(
        state, test::templatePath(QStringLiteral("locale1")), test::Bus::System,
        QStringLiteral("org.freedesktop.locale1"), {{QStringLiteral("X11Layout"), QStringLiteral("fr")}},
        [](Keys&) { benchmark::DoNotOptimize(KeyboardLayout::character(25)); },
        [] { return std::make_unique<Keys>(); });
}
BENCHMARK(HungLocaled)->Unit(benchmark::kMillisecond)->Iterations(1);

// The only one of the four on the session bus, where the user's systemd manager has its name.
void HungUserManager(benchmark::State& state) {
    hung<SystemdUserUnits>(
        state, test::templatePath(QStringLiteral("systemd_user")), test::Bus::Session,
        QStringLiteral("org.freedesktop.systemd1"), {},
        [](SystemdUserUnits& units) { benchmark::DoNotOptimize(units.start()); },
        [] { return std::make_unique<SystemdUserUnits>(QDBusConnection::sessionBus()); });
}
BENCHMARK(HungUserManager)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
