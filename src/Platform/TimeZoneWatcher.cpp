// SPDX-License-Identifier: MIT
#include "Platform/TimeZoneWatcher.h"

#include "Platform/InotifyWatcher.h"

#include <ctime>
#include <sys/inotify.h>

// Tells listeners when the system time zone may have changed, from two independent sources.
// start() sets up a folder watch and a D-Bus match, and each source filters its own events before
// calling changed(). That refreshes the C library's zone and emits zoneChanged(), so one change
// seen by both sources can be announced twice.
TimeZoneWatcher::TimeZoneWatcher(QString etcDir, QDBusConnection systemBus, QObject* parent)
    : QObject(parent), etc(std::move(etcDir)), bus(std::move(systemBus)) {}

Result<void> TimeZoneWatcher::start() {
    if (inotify) return {};
    inotify = new InotifyWatcher(this);
    connect(inotify, &InotifyWatcher::entryChanged, this,
            [this](const QString&, const QString& name, uint32_t) {
                // The watch covers the whole folder, so events for its other entries are dropped
                // here.
                if (name == QLatin1String("localtime") || name == QLatin1String("timezone")) changed();
            });
    const auto watched =
        inotify->addWatch(etc, IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR);
    const bool connected =
        bus.isConnected() &&
        bus.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                    this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // One working source is enough; the error is built only when both failed, so watched.error()
    // is valid there.
    if (watched || connected) return {};
    return Error{
        QStringLiteral("%1, and timedated's changes cannot be followed").arg(watched.error().message)};
}

void TimeZoneWatcher::propertiesChanged(const QString&, const QVariantMap& changedProperties,
                                        const QStringList& invalidated) {
    // PropertiesChanged puts new values in the map but lists invalidated properties by name alone,
    // so the zone may turn up in either.
    if (changedProperties.contains(QStringLiteral("Timezone")) ||
        invalidated.contains(QStringLiteral("Timezone")))
        changed();
}

void TimeZoneWatcher::changed() {
    ::tzset();
    emit zoneChanged();
}
