// SPDX-License-Identifier: MIT
#include "Platform/AsyncBusCall.h"

#include <QDBusPendingCallWatcher>

namespace AsyncBusCall {

void send(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, QObject* context,
          std::function<void(const QDBusMessage& reply)> reply) {
    // A call that cannot be sent finishes at once; the watcher still reports it from the event loop.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, reply = std::move(reply)] {
                         watcher->deleteLater();
                         reply(watcher->reply());
                     });
}

} // namespace AsyncBusCall
