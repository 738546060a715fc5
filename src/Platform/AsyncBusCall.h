// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>

namespace AsyncBusCall {
// Sends a method call without waiting for it: the caller's thread goes on serving its event loop, so a
// service that hangs stalls nobody. reply runs in the context's thread with the answer, or with the
// error reply when there is none (a timeout is an error too); it never runs once the context is gone.
void send(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, QObject* context,
          std::function<void(const QDBusMessage& reply)> reply);
} // namespace AsyncBusCall
