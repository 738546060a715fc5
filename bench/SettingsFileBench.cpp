// SPDX-License-Identifier: MIT
// The settings file's cost on the main thread with many rules: the read at start, a hand edit read in,
// one small setting written beside a large rule list, and a rule edit. The writes go on the store's own
// thread; each iteration waits for its write (sync), which the main thread never does in the program, so
// the time counted is the main thread's own: the call, and taking in what the writer reports.
#include "BenchMain.h"

#include "Engine/Rule.h"
#include "Engine/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <ctime>

namespace {
// Rules as a user makes them: one app each with a long name, a third on a schedule.
QList<Rule> rules(int count) {
    QList<Rule> list;
    for (int i = 0; i < count; ++i) {
        Rule rule(Rule::allKinds[i % Rule::allKinds.size()]);
        rule.apps = {{QStringLiteral("org.example.ApplicationWithALongName%1").arg(i),
                      QStringLiteral("Application With A Long Name %1").arg(i)}};
        list.append(rule);
    }
    return list;
}

QByteArray fileWith(const QList<Rule>& list, bool warn) {
    return QJsonDocument(QJsonObject{{QStringLiteral("vellmora_rules"), Rule::toJsonArray(list)},
                                     {QStringLiteral("vellmora_warnBeforeEnd"), warn},
                                     {QStringLiteral("their_own_key"), QJsonArray{1, 2, 3}}})
        .toJson();
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// The main thread's processor time, which waiting for the writer does not add to.
double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Scratch {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("vellmora/defaults.json"));
    QList<Rule> list;
    QByteArray bytes;
    explicit Scratch(int count) : list(rules(count)), bytes(fileWith(list, true)) { write(path, bytes); }
};

// The store made at start over a file of N rules: read, parsed and the rules decoded, on the main thread.
void startRead(benchmark::State& state) {
    const Scratch scratch(int(state.range(0)));
    for (auto _ : state) {
        SettingsFile file(scratch.path);
        SettingsStore settings{Defaults(file)};
        benchmark::DoNotOptimize(settings.rules().size());
    }
    state.counters["bytes"] = double(scratch.bytes.size());
}
BENCHMARK(startRead)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A hand edit of the file (one switch), read in as the folder watch does. Time: the main thread's
// processor time until the store has it; counter: the time until then.
void readHandEdit(benchmark::State& state) {
    const Scratch scratch(int(state.range(0)));
    const QByteArray other = fileWith(scratch.list, false);
    SettingsFile file(scratch.path);
    SettingsStore settings{Defaults(file)};
    bool seen = false;
    QObject::connect(&file, &SettingsFile::externalChange, [&seen] { seen = true; });
    bool flip = false;
    double untilRead = 0;
    for (auto _ : state) {
        write(scratch.path, (flip = !flip) ? other : scratch.bytes);
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuSeconds();
        for (seen = false; !seen;)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(threadCpuSeconds() - cpuBefore);
        untilRead += double(wall.nsecsElapsed()) / 1e6;
    }
    state.counters["readMs"] = benchmark::Counter(untilRead / double(state.iterations()));
}
BENCHMARK(readHandEdit)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Times one change per iteration as the main thread sees it (the manual time), then the main thread's
// processor time with taking in the writer's report, and the time until the file holds the change.
template <class Change> void timeWrites(benchmark::State& state, SettingsFile& file, Change change) {
    double cpu = 0, untilWritten = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuSeconds();
        change();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        (void)file.sync();
        cpu += threadCpuSeconds() - cpuBefore;
        untilWritten += double(wall.nsecsElapsed()) / 1e6;
    }
    state.counters["mainCpuMs"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
    state.counters["writtenMs"] = benchmark::Counter(untilWritten / double(state.iterations()));
}

// One switch in the Safety pane with N rules stored.
void unrelatedWrite(benchmark::State& state) {
    const Scratch scratch(int(state.range(0)));
    SettingsFile file(scratch.path);
    SettingsStore settings{Defaults(file)};
    bool warn = true;
    timeWrites(state, file, [&] { settings.setWarnBeforeEnd(warn = !warn); });
    state.counters["bytes"] = double(scratch.bytes.size());
}
BENCHMARK(unrelatedWrite)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseManualTime();

// One rule's switch in the Rules pane with N rules: the edit reads the file first (after a write
// under way), then renders again the one rule that changed and puts the list's text together.
void ruleEdit(benchmark::State& state) {
    const Scratch scratch(int(state.range(0)));
    SettingsFile file(scratch.path);
    SettingsStore settings{Defaults(file)};
    timeWrites(state, file, [&] {
        settings.editRules([](QList<Rule>& list) { list[list.size() / 2].isEnabled ^= true; });
    });
}
BENCHMARK(ruleEdit)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
