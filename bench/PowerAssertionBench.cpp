// SPDX-License-Identifier: MIT
// Run under the test services for the D-Bus round trip:
//   tests/harness/run-with-services -- build/bench/PowerAssertionBench
#include "Engine/PowerAssertionManager.h"
#include "Engine/SystemPowerAssertions.h"
#include "Platform/PowerInhibitor.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

struct NullProvider : PowerAssertionProviding {
    std::optional<uint32_t> create(PowerSession::Mode, const QString&) override { return 1; }
    void setName(const QString&, uint32_t) override {}
    void release(uint32_t) override {}
};

struct NullScheduler : DeadlineScheduling {
    void schedule(const QDateTime&, std::function<void()>) override {}
    void cancel() override {}
};

void ReconcileWithoutPlatformChange(benchmark::State& state) {
    NullProvider provider;
    NullScheduler scheduler;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PowerAssertionManager manager(provider, scheduler, [now] { return now; });
    std::vector<RuleActivation> rules;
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
    for (auto _ : state) {
        const auto created = inhibitor.create(false, "Vellmora: Manual");
        inhibitor.rename(*created.id, "Vellmora: Rendering");
        inhibitor.release(*created.id);
    }
}
BENCHMARK(LogindCreateRenameRelease)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
