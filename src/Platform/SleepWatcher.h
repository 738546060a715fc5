// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>

// logind's PrepareForSleep(false): the machine has resumed.
class SleepWatcher : public QObject {
    Q_OBJECT
  public:
    explicit SleepWatcher(QDBusConnection systemBus, QObject* parent = nullptr);
    // Fails with Kind::unavailable when the bus isn't connected. Until it succeeds, resumed() is
    // not emitted.
    Result<void> start();

  private slots:
    // Has to remain a slot, since start() connects it by name.
    void prepareForSleep(bool start);

  signals:
    void resumed();

  private:
    QDBusConnection bus;
};
