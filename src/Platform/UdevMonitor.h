// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Kernel device events of one subsystem ("drm", "power_supply"), delivered on the main thread. Its object
// name is the subsystem's, so a test can find the monitor of its owner and play an event through it.
class UdevMonitor : public QObject {
    Q_OBJECT
  public:
    explicit UdevMonitor(QByteArray subsystem, QObject* parent = nullptr);
    ~UdevMonitor() override;

    Result<void> start();

  signals:
    // Something in the subsystem was added, removed or changed.
    void deviceChanged();

  private:
    void onReadable();

    QByteArray subsystem;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* notifier = nullptr;
};
