// SPDX-License-Identifier: MIT
#include "Platform/UPowerClient.h"

#include "Platform/AsyncBusCall.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <memory>

namespace {
const QString service = QStringLiteral("org.freedesktop.UPower");
const QString daemonPath = QStringLiteral("/org/freedesktop/UPower");
const QString devicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int timeoutMs = 2000;

QDBusMessage getAll(const QString& path, const QString& interface) {
    auto call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
    call << interface;
    return call;
}

std::optional<QVariantMap> properties(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}
} // namespace

UPowerClient::UPowerClient(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus(std::move(systemBus)) {}

void UPowerClient::refresh() {
    const quint64 round = ++rounds;
    if (!bus.isConnected()) return answered(round, std::nullopt);
    // Both questions go out together; the reading is whole once both are answered.
    struct Pending {
        std::optional<QVariantMap> daemon, device;
        int open = 2;
    };
    auto pending = std::make_shared<Pending>();
    const auto finish = [this, round, pending] {
        if (--pending->open > 0) return;
        if (!pending->daemon) return answered(round, std::nullopt);
        Reading r;
        r.onBattery = pending->daemon->value(QStringLiteral("OnBattery")).toBool();
        if (const auto& device = pending->device) {
            r.isPresent = device->value(QStringLiteral("IsPresent")).toBool();
            r.type = device->value(QStringLiteral("Type")).toUInt();
            r.percentage = device->value(QStringLiteral("Percentage")).toDouble();
            r.state = device->value(QStringLiteral("State")).toUInt();
            r.energy = device->value(QStringLiteral("Energy")).toDouble();
            r.energyFull = device->value(QStringLiteral("EnergyFull")).toDouble();
        }
        answered(round, r);
    };
    AsyncBusCall::send(bus, getAll(daemonPath, service), timeoutMs, this,
                       [pending, finish](const QDBusMessage& reply) {
                           pending->daemon = properties(reply);
                           finish();
                       });
    AsyncBusCall::send(bus, getAll(devicePath, QStringLiteral("org.freedesktop.UPower.Device")), timeoutMs,
                       this, [pending, finish](const QDBusMessage& reply) {
                           pending->device = properties(reply);
                           finish();
                       });
}

void UPowerClient::answered(quint64 round, std::optional<Reading> reading) {
    if (round != rounds) return;
    last = std::move(reading);
    emit changed();
}

Result<void> UPowerClient::watch() {
    if (watcher) return {};
    if (!bus.isConnected()) return Error{QStringLiteral("no system bus"), Error::Kind::unavailable};
    for (const QString& path : {daemonPath, devicePath})
        bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { refresh(); });
    refresh();
    return {};
}

void UPowerClient::propertiesChanged(const QString&, const QVariantMap&, const QStringList&) {
    refresh();
}
