// SPDX-License-Identifier: MIT
// The status item's share of the launch and of each redraw: turning the icon sizes into the D-Bus
// form, and exporting the item until the panel's watcher has accepted it.
// Run under private buses: tests/harness/run-with-services -- build/bench/StatusNotifierItemBench
#include "BenchMain.h"
#include "Platform/StatusNotifierItem.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Times handing icons to the status item and exporting it to the panel's watcher. Plain filled
// squares in five sizes stand for the icon, so no drawing of the owl is included. The icon is set
// once with alternating colours and once with the same images again, which separates the cost of a
// change from that of a repeat.
QList<QImage> owlSizes(QRgb colour) {
    QList<QImage> sizes;
    for (int size : {16, 22, 24, 32, 48}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        sizes << image;
    }
    return sizes;
}

void BM_SetIconChanged(benchmark::State& state) {
    StatusNotifierItem item;
    const QList<QImage> a = owlSizes(qRgba(10, 20, 30, 255));
    const QList<QImage> b = owlSizes(qRgba(200, 120, 0, 255));
    bool flip = false;
    for (auto _ : state) {
        // Begins with b and then alternates, so each call brings a different colour from the one
        // before.
        item.setIcon(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_SetIconChanged);

void BM_SetIconUnchanged(benchmark::State& state) {
    StatusNotifierItem item;
    const QList<QImage> a = owlSizes(qRgba(10, 20, 30, 255));
    // Set once untimed, so that even the first timed call repeats the icon already there.
    item.setIcon(a);
    for (auto _ : state)
        item.setIcon(a);
}
BENCHMARK(BM_SetIconUnchanged);

void BM_PublishUntilRegistered(benchmark::State& state) {
    if (!test::servicesRunning()) {
        state.SkipWithError("needs tests/harness/run-with-services");
        return;
    }
    // The mock watcher starts before the loop and serves every iteration, so its start-up is not
    // timed.
    test::MockService watcher(test::templatePath(QStringLiteral("status_notifier_watcher")),
                              test::Bus::Session, QStringLiteral("org.kde.StatusNotifierWatcher"));
    for (auto _ : state) {
        StatusNotifierItem item;
        item.setIcon(owlSizes(qRgba(10, 20, 30, 255)));
        if (!item.publish()) {
            state.SkipWithError("the item could not be exported");
            return;
        }
        // Sleeps until an event arrives instead of spinning, then checks again whether the item is
        // registered.
        while (!item.isRegistered())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(BM_PublishUntilRegistered)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::run<QCoreApplication>(argc, argv);
}
