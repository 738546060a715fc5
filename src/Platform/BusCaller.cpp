// SPDX-License-Identifier: MIT
#include "Platform/BusCaller.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <unistd.h>

namespace BusCaller {

bool isCurrentUser(const QDBusConnection& connection, const QDBusMessage& message) {
    // Calls delivered inside this process carry no sender.
    if (message.service().isEmpty()) return true;
    auto* bus = connection.interface();
    if (!bus) return false;
    const QDBusReply<uint> uid = bus->serviceUid(message.service());
    // A failed lookup, for instance because the caller has already left the bus, counts as a
    // foreign user.
    return uid.isValid() && uid.value() == static_cast<uint>(::getuid());
}

bool admits(const QDBusContext& context, const QString& refusal) {
    // calledFromDBus() must be tested first, since the context has a connection and message just
    // while serving a bus call.
    if (!context.calledFromDBus() || isCurrentUser(context.connection(), context.message())) return true;
    context.sendErrorReply(QDBusError::AccessDenied, refusal);
    return false;
}

} // namespace BusCaller
