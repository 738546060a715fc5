// SPDX-License-Identifier: MIT
#include "Platform/SystemdUserUnits.h"

#include "Platform/BusError.h"

#include <QDBusMessage>

namespace {
// Reports units of the systemd user manager by name and an added flag: start() connects the
// manager's two signals to private slots and subscribes, and the slots drop the object path and
// emit unitChanged().
const QString service = QStringLiteral("org.freedesktop.systemd1");
const QString path = QStringLiteral("/org/freedesktop/systemd1");
const QString manager = QStringLiteral("org.freedesktop.systemd1.Manager");
} // namespace

SystemdUserUnits::SystemdUserUnits(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus(std::move(sessionBus)) {}

Result<void> SystemdUserUnits::start() {
    if (!bus.isConnected()) return Error{QStringLiteral("no session bus"), Error::Kind::unavailable};
    // Both slots are connected before Subscribe, so a notice sent right after the manager accepts
    // it already has a receiver.
    bus.connect(service, path, manager, QStringLiteral("UnitNew"), this,
                SLOT(unitNew(QString, QDBusObjectPath)));
    bus.connect(service, path, manager, QStringLiteral("UnitRemoved"), this,
                SLOT(unitRemoved(QString, QDBusObjectPath)));
    // Blocks the calling thread for up to 2000 ms; anything but a reply, a timeout included,
    // becomes the returned error.
    const auto reply =
        bus.call(QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Subscribe")),
                 QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage) return {};
    return busError(reply);
}

void SystemdUserUnits::unitNew(const QString& unit, const QDBusObjectPath&) {
    emit unitChanged(unit, true);
}

void SystemdUserUnits::unitRemoved(const QString& unit, const QDBusObjectPath&) {
    emit unitChanged(unit, false);
}
