// SPDX-License-Identifier: MIT
// Every settings write reaches the application model through the store's edited signal: shortcut check,
// mode, rule list comparison, battery guard, tickers and ending warning. Measured with 20 stored rules and a
// timed manual session running, as when the settings window is open during a session.
#include "BenchMain.h"
#include "Engine/DeadlineTimer.h"
#include "PopoverFixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Twenty rules of every kind; the apps and network rules hold on this machine's readings, and a third of
// the rules are schedules, so each evaluation searches their boundaries.
QList<Rule> twentyRules() {
    QList<Rule> rules;
    for (int i = 0; i < 20; ++i) {
        Rule rule(Rule::allKinds[i % Rule::allKinds.size()]);
        rule.apps = {{QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App %1").arg(i)}};
        rules.append(rule);
    }
    return rules;
}

// The model over real settings in a file of its own, the real assertion manager and wall-clock timers.
struct Graph {
    QTemporaryDir dir;
    SettingsFile defaults{dir.filePath(QStringLiteral("defaults.json"))};
    SettingsStore settings{Defaults(defaults)};
    popover::FakeProvider provider;
    DeadlineTimer deadline{1s};
    PowerAssertionManager power{provider, deadline, [] { return QDateTime::currentDateTimeUtc(); }};
    popover::FakeSensors sensors;
    DeadlineTimer rulesScheduler{1s};
    popover::FakeNotifier notifier;
    popover::FakeHotkeys hotkeys;
    AppModel model{settings, power, sensors, rulesScheduler, notifier, hotkeys};

    Graph() {
        sensors.apps = {QStringLiteral("org.example.App3")};
        sensors.frontmost = QStringLiteral("org.example.App4");
        sensors.power = PowerState{false, 80, false};
        settings.setRules(twentyRules());
        model.startMonitoring();
        model.start(std::optional(DurationChoice::preset(DurationPreset::hours2)),
                    PowerSession::Source::manual);
    }
};

// The model's share alone: the handler a write runs, without the write to disk.
void BM_SettingsDidChange(benchmark::State& state) {
    Graph g;
    for (auto _ : state)
        emit g.settings.edited();
}
BENCHMARK(BM_SettingsDidChange);

// A write of an unchanged value (the store reports every write): disk, then the handler.
void BM_WriteSameValue(benchmark::State& state) {
    Graph g;
    for (auto _ : state)
        g.settings.setShowTimeInPanel(true);
}
BENCHMARK(BM_WriteSameValue);

// The mode switched back and forth: the running manual session follows, so the assertion is replaced.
void BM_WriteMode(benchmark::State& state) {
    Graph g;
    bool system = false;
    for (auto _ : state) {
        system = !system;
        g.settings.setMode(system ? PowerSession::Mode::system : PowerSession::Mode::display);
    }
}
BENCHMARK(BM_WriteMode);

// The rule list changed (one threshold), so the engine takes the new list and evaluates it.
void BM_WriteRules(benchmark::State& state) {
    Graph g;
    QList<Rule> a = twentyRules(), b = a;
    for (Rule& rule : b)
        rule.cpuThreshold += 5;
    g.settings.setRules(a);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        g.settings.setRules(flip ? b : a);
    }
}
BENCHMARK(BM_WriteRules);

// The shortcut changed, so it is registered again.
void BM_WriteShortcut(benchmark::State& state) {
    Graph g;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        g.settings.setShortcutRawValue(flip ? QStringLiteral("Ctrl+Alt+Shift+Super+KEY_W")
                                            : QStringLiteral("Ctrl+Alt+Super+KEY_W"));
    }
}
BENCHMARK(BM_WriteShortcut);

} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
