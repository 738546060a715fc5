// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>

class InotifyWatcher;

// Time-zone changes: /etc/localtime or /etc/timezone replaced (inotify on the folder, since the link is
// swapped by rename), or timedated's PropertiesChanged. The C library re-reads the zone (tzset) before
// zoneChanged() is emitted.
class TimeZoneWatcher : public QObject {
    Q_OBJECT
  public:
    TimeZoneWatcher(QString etcDir, QDBusConnection systemBus, QObject* parent = nullptr);
    // Fails only when neither the folder nor timedated can be watched.
    Result<void> start();

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

  signals:
    void zoneChanged();

  private:
    void changed();

    QString etc;
    QDBusConnection bus;
    InotifyWatcher* inotify = nullptr;
};
