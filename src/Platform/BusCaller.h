// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>

namespace BusCaller {
// True when the sender of a call runs as this process's user. A session bus may be configured to
// admit other users, so exported objects that act on a call ask the bus who is calling.
bool isCurrentUser(const QDBusConnection& connection, const QDBusMessage& message);
// Whether the call an exported object serves now may act: one made inside this process or by this user.
// Any other is answered with AccessDenied and the refusal.
bool admits(const QDBusContext& context, const QString& refusal);
} // namespace BusCaller
