// SPDX-License-Identifier: MIT
#include "Engine/RepeatingTimer.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

RepeatingTimer::RepeatingTimer() = default;
RepeatingTimer::~RepeatingTimer() = default;

void RepeatingTimer::start(double interval, std::function<void()> handler) {
    stop();
    seconds = interval;
    timer = std::make_unique<QTimer>();
    const double ms =
        std::isfinite(interval) ? std::clamp(interval * 1000.0, 1.0, 2147483647.0) : 2147483647.0;
    timer->setInterval(static_cast<int>(std::lround(ms)));
    // Qt has no free tolerance; its coarse types come closest to a tenth of the interval.
    timer->setTimerType(interval >= 10.0 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [h = std::move(handler)] {
        if (h) h();
    });
    timer->start();
}

void RepeatingTimer::stop() {
    if (!timer) return;
    timer->stop();
    // A handler may stop its own timer; the QTimer goes once its signal has returned.
    timer.release()->deleteLater();
}
