// SPDX-License-Identifier: MIT
// The stored rule list is decoded once at start-up and encoded at every rule edit.
#include "Engine/DurationChoice.h"
#include "Engine/Rule.h"

#include <benchmark/benchmark.h>

namespace {
// Times four calculations on rules and durations: encoding and decoding a list of 100 rules,
// finding the end of an "until" choice, and testing a moment against a schedule window. Inputs are
// built before each loop, and the kinds repeat in turn so that the list holds all of them.
QList<Rule> hundredRules() {
    QList<Rule> rules;
    for (int i = 0; i < 100; ++i) {
        Rule rule(Rule::allKinds[i % Rule::allKinds.size()]);
        rule.apps = {{QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App %1").arg(i)}};
        rules.append(rule);
    }
    return rules;
}

void encodeHundredRules(benchmark::State& state) {
    const QList<Rule> rules = hundredRules();
    for (auto _ : state)
        benchmark::DoNotOptimize(Rule::encodeList(rules));
}
BENCHMARK(encodeHundredRules);

void decodeHundredRules(benchmark::State& state) {
    const QByteArray data = Rule::encodeList(hundredRules());
    for (auto _ : state)
        benchmark::DoNotOptimize(Rule::decodeList(data));
}
BENCHMARK(decodeHundredRules);

void untilEndDate(benchmark::State& state) {
    const QTimeZone berlin("Europe/Berlin");
    // Berlin's clocks jump from 2:00 to 3:00 on 29 March 2026, so the next 2:30 after this start
    // falls in the skipped hour.
    const QDateTime start(QDate(2026, 3, 28), QTime(23, 0), berlin);
    const DurationChoice choice = DurationChoice::until(2, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(choice.endDate(start, berlin));
}
BENCHMARK(untilEndDate);

void scheduleContains(benchmark::State& state) {
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 18), QTime(23, 30), berlin);
    // The window runs from 22:00 past midnight to 6:00, and 23:30 lies in the part before
    // midnight.
    const ScheduleWindow window{{6}, {22, 0}, {6, 0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(window.contains(now, berlin));
}
BENCHMARK(scheduleContains);
} // namespace

BENCHMARK_MAIN();
