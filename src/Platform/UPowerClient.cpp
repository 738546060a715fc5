// SPDX-License-Identifier: MIT
#include "Platform/UPowerClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
// Reads the power state from UPower with blocking property queries and, separately, signals when a
// new read is worthwhile. read() gathers the daemon's and the display device's properties through
// getAll() and caches nothing. watch() turns D-Bus notices into changed(), which carries no
// values, so a listener calls read() again to learn what is new.
const QString service = QStringLiteral("org.freedesktop.UPower");
const QString daemonPath = QStringLiteral("/org/freedesktop/UPower");
const QString devicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Fetches all properties of one interface in a single call, waiting up to 2000 ms. An error, a
// timeout or an empty reply gives nullopt.
std::optional<QVariantMap> getAll(const QDBusConnection& bus, const QString& path, const QString& interface) {
    auto call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
    call << interface;
    const auto reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}
} // namespace

UPowerClient::UPowerClient(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus(std::move(systemBus)) {}

std::optional<UPowerClient::Reading> UPowerClient::read() const {
    if (!bus.isConnected()) return std::nullopt;
    const auto daemon = getAll(bus, daemonPath, QStringLiteral("org.freedesktop.UPower"));
    if (!daemon) return std::nullopt;
    Reading r;
    // A property missing from the map yields an invalid QVariant, which converts to false or 0,
    // the same as the defaults in Reading.
    r.onBattery = daemon->value(QStringLiteral("OnBattery")).toBool();
    // The device is optional: without its answer the reading still carries onBattery, with
    // isPresent false. Two slow calls can hold the caller for about 4 seconds (2 x 2000 ms).
    if (const auto device = getAll(bus, devicePath, QStringLiteral("org.freedesktop.UPower.Device"))) {
        r.isPresent = device->value(QStringLiteral("IsPresent")).toBool();
        r.type = device->value(QStringLiteral("Type")).toUInt();
        r.percentage = device->value(QStringLiteral("Percentage")).toDouble();
        r.state = device->value(QStringLiteral("State")).toUInt();
        r.energy = device->value(QStringLiteral("Energy")).toDouble();
        r.energyFull = device->value(QStringLiteral("EnergyFull")).toDouble();
    }
    return r;
}

Result<void> UPowerClient::watch() {
    // The watcher doubles as the mark that watching is set up, so a repeated call does not connect
    // the slots twice.
    if (watcher) return {};
    if (!bus.isConnected()) return Error{QStringLiteral("no system bus"), Error::Kind::unavailable};
    for (const QString& path : {daemonPath, devicePath})
        bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // The daemon starting or exiting is an owner change of its bus name, not a property change, so
    // it needs its own watch.
    watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { emit changed(); });
    return {};
}

void UPowerClient::propertiesChanged(const QString&, const QVariantMap&, const QStringList&) {
    emit changed();
}
