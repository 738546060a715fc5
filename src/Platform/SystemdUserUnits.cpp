// SPDX-License-Identifier: MIT
#include "Platform/SystemdUserUnits.h"

#include "Platform/AsyncBusCall.h"
#include "Platform/BusError.h"

#include <QDBusMessage>

namespace {
// Passes on the systemd manager's news of units as one signal, with true for a unit that was
// loaded and false for one that was unloaded. start connects to both bus signals before it sends
// Subscribe, so none sent after the subscription is missed; systemd sends them out only while a
// client is subscribed.
const QString service = QStringLiteral("org.freedesktop.systemd1");
const QString path = QStringLiteral("/org/freedesktop/systemd1");
const QString manager = QStringLiteral("org.freedesktop.systemd1.Manager");
} // namespace

SystemdUserUnits::SystemdUserUnits(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus(std::move(sessionBus)) {}

Result<void> SystemdUserUnits::start() {
    if (!bus.isConnected()) return Error{QStringLiteral("no session bus"), Error::Kind::unavailable};
    bus.connect(service, path, manager, QStringLiteral("UnitNew"), this,
                SLOT(unitNew(QString, QDBusObjectPath)));
    bus.connect(service, path, manager, QStringLiteral("UnitRemoved"), this,
                SLOT(unitRemoved(QString, QDBusObjectPath)));
    // The success start returns means only that the bus was connected. Whether systemd agreed
    // comes later, through subscribed or, for any reply but a normal one, refused.
    AsyncBusCall::send(bus,
                       QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Subscribe")),
                       2000, this, [this](const QDBusMessage& reply) {
                           if (reply.type() == QDBusMessage::ReplyMessage) return emit subscribed();
                           emit refused(busError(reply).message);
                       });
    return {};
}

void SystemdUserUnits::unitNew(const QString& unit, const QDBusObjectPath&) {
    emit unitChanged(unit, true);
}

void SystemdUserUnits::unitRemoved(const QString& unit, const QDBusObjectPath&) {
    emit unitChanged(unit, false);
}
