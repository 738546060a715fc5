// SPDX-License-Identifier: MIT
// The settings file on the main thread: reading a hand edit of a file at the size cap, and a write of one
// small setting beside a large rule list (every write checks, merges and replaces the whole file).
#include "BenchMain.h"

#include "Engine/Rule.h"
#include "Engine/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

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

// The most rules whose file stays under the cap.
int rulesUnderTheCap() {
    int low = 1, high = 10'000;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (fileWith(rules(mid), true).size() <= SettingsFile::Limits{}.maximumSize)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// A hand edit of a file at the cap, read in as the watcher would (reload on the main thread).
void readHandEditAtTheCap(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vellmora/defaults.json"));
    const QList<Rule> list = rules(rulesUnderTheCap());
    const QByteArray a = fileWith(list, true), b = fileWith(list, false);
    write(path, a);
    SettingsFile file(path);
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        write(path, (flip = !flip) ? b : a);
        state.ResumeTiming();
        file.reload();
    }
    state.counters["bytes"] = double(a.size());
    state.counters["rules"] = double(list.size());
}
BENCHMARK(readHandEditAtTheCap)->Unit(benchmark::kMillisecond);

// One switch in the Safety pane with `rules` stored; the cap is raised where the list would not fit.
void unrelatedWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vellmora/defaults.json"));
    const QList<Rule> list = rules(int(state.range(0)));
    const QByteArray bytes = fileWith(list, true);
    write(path, bytes);
    SettingsFile file(path, SettingsFile::Limits{.maximumSize = std::max<qint64>(bytes.size() * 2, 1 << 20)});
    SettingsStore settings{Defaults(file)};
    bool warn = true;
    for (auto _ : state)
        settings.setWarnBeforeEnd(warn = !warn);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(unrelatedWrite)->Arg(rulesUnderTheCap())->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
