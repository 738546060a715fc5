// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QObject>
#include <functional>

class QSocketNotifier;

// A CLOCK_REALTIME timerfd far in the future with TFD_TIMER_CANCEL_ON_SET: its read fails with ECANCELED
// whenever the wall clock is set (and after a resume, when the offset to the monotonic clock changed).
class ClockSetWatcher : public QObject {
    Q_OBJECT
  public:
    explicit ClockSetWatcher(QObject* parent = nullptr);
    ~ClockSetWatcher() override;

    Result<void> start();

  signals:
    void clockSet();

  private:
    Result<void> arm();
    void onReadable();

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
};
