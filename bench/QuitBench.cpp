// SPDX-License-Identifier: MIT
// How long the real program takes to quit while gnome-session hangs, and whether a launch meanwhile
// takes over. Run under the test services with a display:
//   tests/harness/run-with-services --x11 -- build/bench/QuitBench
// VELLMORA_PROGRAM names another build of the program to measure (an older one, say).
#include "BenchMain.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>

namespace {

const QString appName = QStringLiteral("org.vellmora.Vellmora");

QString program() {
    const QString chosen = qEnvironmentVariable("VELLMORA_PROGRAM");
    return chosen.isEmpty() ? QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmora") : chosen;
}

void skipTheWalkthrough() {
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellmora");
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/defaults.json"));
    if (file.open(QIODevice::WriteOnly)) file.write(R"({"vellmora_hasCompletedOnboarding": true})");
}

bool startSession(const QString& mode) {
    auto msg = QDBusMessage::createMethodCall(appName, QStringLiteral("/org/vellmora/Vellmora"),
                                              QStringLiteral("org.vellmora.Vellmora.KeepAwake"),
                                              QStringLiteral("Start"));
    msg.setArguments({0.0, mode});
    return QDBusConnection::sessionBus().call(msg, QDBus::Block, 20000).type() == QDBusMessage::ReplyMessage;
}

// From SIGTERM to the process's end while gnome-session is stopped (SIGSTOP) holding our lock and with
// a request of ours unanswered, and how many of the launches started right after the signal were
// still running a moment later.
void QuitWhileGnomeSessionHangs(benchmark::State& state) {
    if (!test::servicesRunning() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs tests/harness/run-with-services --x11");
        return;
    }
    skipTheWalkthrough();
    test::MockService logind("logind", test::Bus::System, "org.freedesktop.login1");
    test::MockService gnome(test::templatePath("gnome_session"), test::Bus::Session,
                            "org.gnome.SessionManager");
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    double longestQuit = 0;
    int takenOver = 0;
    int launches = 0;
    for (auto _ : state) {
        auto first = std::make_unique<test::RunningProgram>(program(), env);
        test::waitUntil(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(appName); }, 20000);
        startSession(QStringLiteral("display"));
        // A mode switch while it hangs: its new lock request is on the way when the quit comes.
        gnome.freeze();
        startSession(QStringLiteral("system"));
        QElapsedTimer quit;
        quit.start();
        ::kill(static_cast<pid_t>(first->pid()), SIGTERM);
        auto second = std::make_unique<test::RunningProgram>(program(), env);
        test::waitUntil([&] { return !first->isRunning(); }, 30000);
        longestQuit = std::max(longestQuit, static_cast<double>(quit.nsecsElapsed()) / 1e6);
        test::spin(1500);
        ++launches;
        if (second->isRunning()) ++takenOver;
        gnome.thaw();
        second.reset();
        first.reset();
        test::waitUntil(
            [] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(appName); }, 10000);
    }
    state.counters["longest_quit_ms"] = longestQuit;
    state.counters["launches_running"] = takenOver;
    state.counters["launches"] = launches;
}
BENCHMARK(QuitWhileGnomeSessionHangs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
