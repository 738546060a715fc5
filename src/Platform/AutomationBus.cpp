// SPDX-License-Identifier: MIT
#include "Platform/AutomationBus.h"

#include "Platform/BusCaller.h"
#include "Platform/Identity.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusContext>

class AutomationBusAdaptor : public QDBusAbstractAdaptor, public QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vellmora.Vellmora.KeepAwake")

  public:
    explicit AutomationBusAdaptor(AutomationBus* owner) : QDBusAbstractAdaptor(owner), owner(owner) {}

  public slots:
    QString Start(double minutes, const QString& mode) {
        if (!allowed()) return {};
        if (!owner->onStart) {
            unavailable();
            return {};
        }
        const AutomationBus::StartReply reply = owner->onStart(minutes, mode);
        if (reply.invalidArguments) {
            sendErrorReply(QDBusError::InvalidArgs, reply.text);
            return {};
        }
        return reply.text;
    }

    void Stop() {
        if (!allowed()) return;
        if (!owner->onStop) return unavailable();
        owner->onStop();
    }

    bool IsKeepingAwake() {
        if (!allowed()) return false;
        if (!owner->onIsKeepingAwake) {
            unavailable();
            return false;
        }
        return owner->onIsKeepingAwake();
    }

  private:
    bool allowed() {
        if (!calledFromDBus() || BusCaller::isCurrentUser(connection(), message())) return true;
        sendErrorReply(QDBusError::AccessDenied,
                       QStringLiteral("Only the session's user may keep this computer awake"));
        return false;
    }

    void unavailable() { sendErrorReply(QDBusError::Failed, QStringLiteral("Not ready yet")); }

    AutomationBus* owner;
};

AutomationBus::AutomationBus(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus(std::move(connection)) {
    new AutomationBusAdaptor(this);
}

AutomationBus::~AutomationBus() {
    if (!exported) return;
    bus.unregisterObject(QString::fromLatin1(objectPath));
}

AutomationBus::Publication AutomationBus::publish() {
    if (!bus.isConnected()) return Publication::unavailable;
    // The object is in place before the name, so a call that the name brings finds it.
    if (!exported) {
        if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors))
            return Publication::unavailable;
        exported = true;
    }
    auto* daemon = bus.interface();
    if (!daemon) return Publication::unavailable;
    const auto reply = daemon->registerService(QString::fromLatin1(Identity::bundleIdentifier),
                                               QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) return Publication::unavailable;
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Publication::published
                                                                        : Publication::nameTaken;
}

#include "AutomationBus.moc"
