// SPDX-License-Identifier: MIT
// From Toast::show() to the first paint of its view: panel placement, a fresh view, the first frame.
// Runs on the offscreen platform unless DISPLAY is set (then on that X server, e.g. Xvfb).
#include "BenchMain.h"
#include "Style/Toast.h"
#include "Style/ToastView.h"
#include "Style/ToastWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

class FirstPaint : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void showAndWaitForPaint(Toast& toast, int i) {
    toast.show(i % 2 ? QStringLiteral("Keeping your computer awake")
                     : QStringLiteral("Your computer can sleep"),
               i % 2);
    FirstPaint watcher;
    toast.view()->installEventFilter(&watcher);
    QElapsedTimer guard;
    guard.start();
    while (!watcher.painted && guard.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    toast.view()->removeEventFilter(&watcher);
}

} // namespace

static void BM_ToastShowToFirstPaint(benchmark::State& state) {
    Toast toast;
    showAndWaitForPaint(toast, 0); // the first show also creates the panel; measure the reuse
    int i = 1;
    for (auto _ : state)
        showAndWaitForPaint(toast, i++);
}
BENCHMARK(BM_ToastShowToFirstPaint)->Unit(benchmark::kMicrosecond);

static void BM_ToastFirstShowToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        Toast toast;
        showAndWaitForPaint(toast, 0);
    }
}
BENCHMARK(BM_ToastFirstShowToFirstPaint)->Unit(benchmark::kMicrosecond)->Iterations(20);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::run<QApplication>(argc, argv);
}
