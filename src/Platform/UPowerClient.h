// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

// UPower on the system bus: the daemon's OnBattery and its composite display device, read without
// waiting: a daemon that hangs never holds up the caller's thread.
class UPowerClient : public QObject {
    Q_OBJECT
  public:
    struct Reading {
        bool onBattery = false;
        bool isPresent = false;
        uint type = 0;
        double percentage = 0;
        uint state = 0; // 1 charging, 2 discharging, 4 fully charged, 5 pending charge …
        double energy = 0;
        double energyFull = 0;
    };

    explicit UPowerClient(QDBusConnection systemBus, QObject* parent = nullptr);

    // The last answer; absent until UPower first answers, and when its last read got no answer.
    const std::optional<Reading>& read() const { return last; }
    // Asks the daemon again; changed() follows when the answer (or the lack of one) is in.
    void refresh();
    // Reads at once, then again on every PropertiesChanged of the daemon or the display device and when
    // the daemon appears or goes, each read ending in changed(). Unavailable without a system bus.
    Result<void> watch();

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

  signals:
    void changed();

  private:
    void answered(quint64 round, std::optional<Reading> reading);

    QDBusConnection bus;
    QDBusServiceWatcher* watcher = nullptr;
    std::optional<Reading> last;
    // Only the newest read counts: an older one may answer after it.
    quint64 rounds = 0;
};
