// SPDX-License-Identifier: MIT
// Run under an X display: tests/harness/run-with-services --x11 -- build/bench/HotkeyBench
#include "BenchMain.h"
#include "Shell/HotkeyCenter.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>
#include <xcb/xcb.h>

namespace {

const Shortcut defaultShortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// xdotool injects the key through the X server (XTEST), the passive grab fires, and Qt hands the event
// to the grab's filter: the whole way from a key press to the action, plus starting xdotool.
void PressToAction(benchmark::State& state) {
    HotkeyCenter center;
    int runs = 0;
    if (!center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; })) {
        state.SkipWithError("the shortcut could not be grabbed");
        return;
    }
    for (auto _ : state) {
        const int before = runs;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                                  QStringLiteral("0"), QStringLiteral("ctrl+alt+super+w")});
        if (!runUntil([&] { return runs > before; }, 2000)) {
            state.SkipWithError(qPrintable(QStringLiteral("no press arrived after %1 runs").arg(runs)));
            return;
        }
        state.PauseTiming(); // let xdotool release the keys before the next press
        xdotool.waitForFinished(2000);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state.ResumeTiming();
    }
}
BENCHMARK(PressToAction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// The cost of starting xdotool and sending a key nobody grabbed, to subtract from the above.
void XdotoolAlone(benchmark::State& state) {
    for (auto _ : state)
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                                      QStringLiteral("0"), QStringLiteral("shift")});
}
BENCHMARK(XdotoolAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// In-process part: a key event through Qt's native event filters to the action.
void FilterToAction(benchmark::State& state) {
    HotkeyCenter center;
    int runs = 0;
    if (!center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; })) {
        state.SkipWithError("the shortcut could not be grabbed");
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11->connection())).data->root;
    xcb_key_press_event_t press{};
    press.detail = 25;
    press.root = root;
    press.event = root;
    press.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    xcb_key_release_event_t release = press;
    press.response_type = XCB_KEY_PRESS;
    release.response_type = XCB_KEY_RELEASE;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    qintptr result = 0;
    uint32_t time = 1;
    for (auto _ : state) {
        press.time = ++time;
        release.time = ++time;
        dispatcher->filterNativeEvent("xcb_generic_event_t", &press, &result);
        dispatcher->filterNativeEvent("xcb_generic_event_t", &release, &result);
    }
    if (runs != int(state.iterations())) state.SkipWithError("presses were lost");
}
BENCHMARK(FilterToAction)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::run<QGuiApplication>(argc, argv);
}
