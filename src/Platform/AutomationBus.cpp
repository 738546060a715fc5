// SPDX-License-Identifier: MIT
#include "Platform/AutomationBus.h"

#include "Platform/AsyncBusCall.h"
#include "Platform/Identity.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

AutomationBus::AutomationBus(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus(std::move(connection)) {}

void AutomationBus::requestReopen(QObject* context, std::function<void(bool answered)> done,
                                  QDBusConnection connection) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(Identity::desktopId), QString::fromLatin1(objectPath),
        QString::fromLatin1(applicationInterfaceName), QStringLiteral("Reopen"));
    // Only an instance that runs already can reopen; never start one for this.
    call.setAutoStartService(false);
    AsyncBusCall::send(connection, call, 5000, context, [done = std::move(done)](const QDBusMessage& reply) {
        done(reply.type() == QDBusMessage::ReplyMessage);
    });
}

bool AutomationBus::waitUntilNameIsFree(int timeoutMs, QDBusConnection connection) {
    auto* daemon = connection.interface();
    if (!daemon) return false;
    const QString name = QString::fromLatin1(Identity::desktopId);
    const QDeadlineTimer deadline(timeoutMs);
    while (daemon->isServiceRegistered(name).value()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

void AutomationBus::withdraw() {
    if (!ownsName) return;
    ownsName = false;
    bus.unregisterService(QString::fromLatin1(Identity::desktopId));
}

AutomationBus::~AutomationBus() {
    if (ownsName) bus.unregisterService(QString::fromLatin1(Identity::desktopId));
    if (exported) bus.unregisterObject(QString::fromLatin1(objectPath));
}

Result<void> AutomationBus::publish(QObject* service) {
    if (!bus.isConnected()) return Error{QStringLiteral("there is no session bus"), Error::Kind::unavailable};
    // The object is in place before the name, so a call that the name brings finds it.
    if (!exported) {
        if (!bus.registerObject(QString::fromLatin1(objectPath), service, QDBusConnection::ExportAdaptors))
            return Error{
                QStringLiteral("could not export %1 on the session bus").arg(QLatin1String(objectPath))};
        exported = true;
    }
    const QString name = QString::fromLatin1(Identity::desktopId);
    auto* daemon = bus.interface();
    if (!daemon) return Error{QStringLiteral("the session bus has no bus daemon"), Error::Kind::unavailable};
    const auto reply = daemon->registerService(name, QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return Error{QStringLiteral("could not claim %1: %2").arg(name, reply.error().message())};
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return Error{QStringLiteral("another instance owns %1").arg(name), Error::Kind::inUse};
    ownsName = true;
    // libdbus tells its own connection that the bus went away with this local signal.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                SLOT(busDisconnected()));
    return {};
}

void AutomationBus::busDisconnected() {
    emit busLost();
}
