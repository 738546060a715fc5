// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusMessage>

// The error a failed D-Bus reply carries, named "<error name>: <message>". A call to a name nobody owns
// is unavailable: the service is not running, or not installed where it could be started.
inline Error busError(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage)
        return Error{QStringLiteral("the reply is not what was asked for")};
    const QString name = reply.errorName();
    const bool absent = name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    return Error{name + QStringLiteral(": ") + reply.errorMessage(),
                 absent ? Error::Kind::unavailable : Error::Kind::failed};
}

// An argument as an error reply quotes it: whole up to 80 characters, else its first 80 and "…", so a
// caller's huge argument is not sent back to it.
inline QString busArgumentExcerpt(const QString& argument) {
    constexpr qsizetype longest = 80;
    if (argument.size() <= longest) return argument;
    // Never half a character outside the basic plane.
    const qsizetype cut = argument.at(longest - 1).isHighSurrogate() ? longest - 1 : longest;
    return argument.left(cut) + QChar(0x2026);
}
