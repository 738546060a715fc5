// SPDX-License-Identifier: MIT
// The sensors' periodic work and the rules engine's evaluation.
#include "BenchMain.h"
#include "Engine/CPULoad.h"
#include "Engine/NetworkCounters.h"
#include "Engine/RulesEngine.h"
#include "Engine/SystemSensors.h"
#include "FakeScheduler.h"
#include "FakeSensors.h"
#include "Platform/DesktopEntries.h"
#include "Platform/ProcessApps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <unistd.h>

namespace {

// Times the recurring work behind the rules: processor and network samples, the scan for running
// apps, and one evaluation of 100 rules. The samples are differences between two readings, so each
// loop carries the last reading forward. The app scan runs twice, once over a process tree built
// in a temporary directory and once over this machine's /proc. Counters beside the times show how
// much each run had to handle.
void cpuSample(benchmark::State& state) {
    auto previous = CPULoad::ticks();
    for (auto _ : state) {
        const auto next = CPULoad::ticks();
        // Either reading can be absent, and a fraction needs both.
        if (previous && next) benchmark::DoNotOptimize(CPULoad::busyFraction(*previous, *next));
        // The new reading becomes the old one, so each iteration pays for one reading, not two.
        previous = next;
    }
}
BENCHMARK(cpuSample);

void networkSample(benchmark::State& state) {
    auto previous = NetworkCounters::sample();
    for (auto _ : state) {
        auto next = NetworkCounters::sample();
        benchmark::DoNotOptimize(NetworkCounters::bytesPerSecond(previous, next));
        // Moved rather than copied, since next is not used again and a copy would add to the
        // measured time.
        previous = std::move(next);
    }
}
BENCHMARK(networkSample);

// A /proc of `count` processes, as a desktop session has them: a quarter in app units, a quarter
// launched with GIO's variables, a quarter matched by executable, a quarter shell scripts.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
}

void addProcess(const QString& proc, int pid, qint64 startTicks) {
    const QString p = proc + QStringLiteral("/%1").arg(pid);
    QDir().mkpath(p);
    const int kind = pid % 4;
    writeFile(p + QStringLiteral("/stat"), QByteArray::number(pid) +
                                               " (proc) S 1 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 "
                                               "20 0 1 0 " +
                                               QByteArray::number(startTicks) + " 1000 10\n");
    writeFile(p + QStringLiteral("/cgroup"),
              kind == 0 ? QByteArray("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                     "app-gnome-org.example.App") +
                              QByteArray::number(pid % 40) + "-" + QByteArray::number(pid) + ".scope\n"
                        : QByteArray("0::/user.slice/user-1000.slice/session-2.scope\n"));
    writeFile(p + QStringLiteral("/environ"),
              QByteArray("HOME=/home/u\0PATH=/usr/bin:/bin\0LANG=C.UTF-8\0", 43) +
                  (kind == 1 ? "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.example.L.desktop\0"
                               "GIO_LAUNCHED_DESKTOP_FILE_PID=" +
                                   QByteArray::number(pid) + QByteArray(1, '\0')
                             : QByteArray()));
    if (kind == 2) QFile::link(QStringLiteral("/bin/sleep"), p + QStringLiteral("/exe"));
    if (kind == 3) {
        QFile::link(QStringLiteral("/bin/sh"), p + QStringLiteral("/exe"));
        QFile::link(QStringLiteral("/"), p + QStringLiteral("/cwd"));
        writeFile(p + QStringLiteral("/cmdline"),
                  QByteArray("/bin/sh\0/usr/libexec/job") + QByteArray::number(pid % 7) + ".sh\0");
    }
}

// Ticks since boot some seconds ago, as a process's start time reads.
qint64 ticksAgo(int seconds) {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (qint64(now.tv_sec) - seconds) * ::sysconf(_SC_CLK_TCK);
}

struct ProcTree {
    // The processes started at boot, or (young) ten seconds ago, when a launcher may still move them.
    explicit ProcTree(int count, bool young = false) {
        QDir(dir.path()).mkpath(QStringLiteral("apps"));
        // A program that is no interpreter: an interpreter names an app only by the script it runs.
        writeFile(dir.filePath(QStringLiteral("apps/org.example.Sleeper.desktop")),
                  "[Desktop Entry]\nName=Sleeper\nExec=/bin/sleep\n");
        for (int pid = 1000; pid < 1000 + count; ++pid)
            addProcess(proc(), pid, young ? ticksAgo(10) : 100000 + pid);
    }
    QString proc() const { return dir.filePath(QStringLiteral("proc")); }
    QStringList apps() const { return {dir.filePath(QStringLiteral("apps"))}; }
    // In memory, as /proc is: the numbers are those of the reader, not of a disk's file system.
    QTemporaryDir dir{QStringLiteral("/dev/shm/vellmora-bench-XXXXXX")};
};

// One rescan of the tree as it stands (nothing launched or gone since the last one).
void runningAppsRefresh(benchmark::State& state) {
    const ProcTree tree(static_cast<int>(state.range(0)));
    const DesktopEntries entries(tree.apps());
    const ProcessApps apps(tree.proc(), &entries, ::getuid());
    for (auto _ : state)
        benchmark::DoNotOptimize(apps.scan());
    state.counters["apps"] = static_cast<double>(apps.scan().size());
    state.counters["core_percent_at_rescan_interval"] =
        benchmark::Counter(SystemSensors::appRescanInterval / 100,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(runningAppsRefresh)->Arg(300)->Arg(3000);

// The same rescan after an app unit appeared, every process started ten seconds ago (the worst case: only
// those under a minute old are looked at again): the cgroup of each one last read outside a unit (three
// quarters of the tree) is read again. Counter: the share of a core if a unit appeared before every rescan.
void runningAppsRefreshAfterANewUnit(benchmark::State& state) {
    const ProcTree tree(static_cast<int>(state.range(0)), true);
    const DesktopEntries entries(tree.apps());
    const ProcessApps apps(tree.proc(), &entries, ::getuid());
    (void)apps.scan();
    for (auto _ : state) {
        apps.recheckUnits();
        benchmark::DoNotOptimize(apps.scan());
    }
    state.counters["core_percent_at_rescan_interval"] =
        benchmark::Counter(SystemSensors::appRescanInterval / 100,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(runningAppsRefreshAfterANewUnit)->Arg(300)->Arg(3000);

double threadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The periodic rescan as the application runs it: the scan on the worker, the changes applied on the
// main thread. Counters: the main thread's CPU time per rescan (mean and longest) and the share of a
// core the rescans take at their interval, all threads.
void rescanAsTheApplicationRunsIt(benchmark::State& state) {
    const ProcTree tree(static_cast<int>(state.range(0)));
    SystemSensors::Environment env;
    env.procRoot = tree.proc();
    env.sysRoot = tree.dir.filePath(QStringLiteral("sys"));
    env.etcDir = tree.dir.filePath(QStringLiteral("etc"));
    env.appSliceDir = tree.dir.filePath(QStringLiteral("app.slice"));
    env.applicationDirs = tree.apps();
    env.uid = ::getuid();
    env.useX11 = false;
    env.useDeviceEvents = false;
    env.useClockSetEvents = false;
    SystemSensors sensors(env);
    sensors.start();
    const auto settle = [&] {
        (void)sensors.runningApps();
        while (sensors.isReadingApps())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    settle(); // the first scan reads every process once
    double mainTotal = 0, mainLongest = 0, cpuTotal = 0;
    for (auto _ : state) {
        const double mainBefore = threadCpuMicroseconds();
        const std::clock_t cpuBefore = std::clock();
        sensors.rescanApps();
        settle();
        const double main = threadCpuMicroseconds() - mainBefore;
        cpuTotal += double(std::clock() - cpuBefore) * 1e6 / CLOCKS_PER_SEC;
        mainTotal += main;
        mainLongest = std::max(mainLongest, main);
    }
    const double n = double(state.iterations());
    state.counters["main_thread_us_mean"] = mainTotal / n;
    state.counters["main_thread_us_longest"] = mainLongest;
    state.counters["core_percent_at_rescan_interval"] =
        cpuTotal / n / (SystemSensors::appRescanInterval * 1e6) * 100;
    state.counters["apps"] = static_cast<double>(sensors.runningApps().size());
}
BENCHMARK(rescanAsTheApplicationRunsIt)->Arg(300)->Arg(3000)->UseRealTime();

// The percentage is the processor time of one scan divided by a hundredth of the rescan interval.
// With a scan of 20 ms and an interval of 10 s, that is 0.02 / 0.1 = 0.2 percent.
void runningAppsRefreshOfThisMachine(benchmark::State& state) {
    const DesktopEntries entries(DesktopEntries::standardDirs());
    const ProcessApps apps(QStringLiteral("/proc"), &entries, ::getuid());
    for (auto _ : state)
        benchmark::DoNotOptimize(apps.scan());
    // Counts the directories whose names begin with a digit, which in /proc are the processes. It
    // is read after the loop, so it is a snapshot and not the exact number each scan saw.
    state.counters["processes"] = static_cast<double>(
        QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs).size());
    // The share of one core the rescan takes while an app rule needs it: one refresh per interval.
    state.counters["core_percent_at_rescan_interval"] =
        benchmark::Counter(SystemSensors::appRescanInterval / 100,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(runningAppsRefreshOfThisMachine);

void evaluate100Rules(benchmark::State& state) {
    test::FakeSensors sensors;
    sensors.display = true;
    for (int i = 0; i < 20; ++i)
        sensors.apps.insert(QStringLiteral("org.example.Running%1").arg(i));
    sensors.frontmost = QStringLiteral("org.example.Running3");
    const QDateTime now = QDateTime(QDate(2026, 3, 25), QTime(10, 0), QTimeZone::utc());
    RulesEngine engine(
        sensors, std::make_unique<test::FakeScheduler>(), [now] { return now; }, QTimeZone("Europe/Berlin"));
    QList<Rule> rules;
    for (int i = 0; i < 100; ++i) {
        Rule r(Rule::allKinds[static_cast<size_t>(i) % Rule::allKinds.size()]);
        r.apps = {{QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App")},
                  {QStringLiteral("org.example.Running%1").arg(i % 30), QStringLiteral("Running")}};
        rules << r;
    }
    engine.update(rules);
    for (auto _ : state)
        engine.evaluate();
    state.counters["satisfied"] = static_cast<double>(engine.satisfied().size());
}
BENCHMARK(evaluate100Rules);

// Every rule's status, as the Rules pane lists them.
void statusOfAllRules(benchmark::State& state) {
    test::FakeSensors sensors;
    const QDateTime now = QDateTime(QDate(2026, 3, 25), QTime(10, 0), QTimeZone::utc());
    RulesEngine engine(
        sensors, std::make_unique<test::FakeScheduler>(), [now] { return now; }, QTimeZone("Europe/Berlin"));
    QList<Rule> rules;
    for (int i = 0; i < state.range(0); ++i)
        rules << Rule(Rule::allKinds[static_cast<size_t>(i) % Rule::allKinds.size()]);
    engine.update(rules);
    for (auto _ : state)
        for (const Rule& rule : rules)
            benchmark::DoNotOptimize(engine.status(rule));
}
BENCHMARK(statusOfAllRules)->Arg(100)->Arg(10000);

} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
