// SPDX-License-Identifier: MIT
#include "Platform/AutomationBus.h"

#include "Platform/BusCaller.h"
#include "Platform/Identity.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QThread>

namespace {

// Qt keeps the call's context on the exported object, not on its adaptor.
bool allowed(AutomationBus* owner) {
    return BusCaller::admits(*owner, QStringLiteral("Only the session's user may keep this computer awake"));
}

} // namespace

class AutomationBusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vellmora.Vellmora.KeepAwake")

  public:
    explicit AutomationBusAdaptor(AutomationBus* owner) : QDBusAbstractAdaptor(owner), owner(owner) {}

  public slots:
    QString Start(double minutes, const QString& mode) {
        if (!allowed()) return {};
        if (!owner->requests) {
            unavailable();
            return {};
        }
        const Result<AutomationBus::StartReply> answer = owner->requests->start(minutes, mode);
        if (!answer) {
            owner->sendErrorReply(QDBusError::InvalidArgs, answer.error().message);
            return {};
        }
        const AutomationBus::StartReply& reply = *answer;
        if (reply.later) {
            // The main thread serves other calls while this one waits.
            owner->setDelayedReply(true);
            reply.later([call = owner->message(), bus = owner->connection()](const QString& text) {
                bus.send(call.createReply(text));
            });
            return {};
        }
        return reply.text;
    }

    void Stop() {
        if (!allowed()) return;
        if (!owner->hasStopReceiver()) return unavailable();
        emit owner->stopRequested();
    }

    bool IsKeepingAwake() {
        if (!allowed()) return false;
        if (!owner->requests) {
            unavailable();
            return false;
        }
        return owner->requests->isKeepingAwake();
    }

  private:
    bool allowed() { return ::allowed(owner); }

    void unavailable() { owner->sendErrorReply(QDBusError::Failed, QStringLiteral("Not ready yet")); }

    AutomationBus* owner;
};

class ApplicationBusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vellmora.Vellmora.Application")

  public:
    explicit ApplicationBusAdaptor(AutomationBus* owner) : QDBusAbstractAdaptor(owner), owner(owner) {}

  public slots:
    void Reopen() {
        if (!allowed(owner)) return;
        // Quitting: the caller is to wait until this process has gone and start anew.
        if (!owner->ownsName) return owner->sendErrorReply(QDBusError::Failed, QStringLiteral("Quitting"));
        emit owner->reopenRequested();
    }

  private:
    AutomationBus* owner;
};

AutomationBus::AutomationBus(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus(std::move(connection)) {
    new AutomationBusAdaptor(this);
    new ApplicationBusAdaptor(this);
}

bool AutomationBus::requestReopen(QDBusConnection connection) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(Identity::desktopId), QString::fromLatin1(objectPath),
        QString::fromLatin1(applicationInterfaceName), QStringLiteral("Reopen"));
    // Only an instance that runs already can reopen; never start one for this.
    call.setAutoStartService(false);
    return connection.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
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

Result<void> AutomationBus::publish() {
    if (!bus.isConnected()) return Error{QStringLiteral("there is no session bus"), Error::Kind::unavailable};
    // The object is in place before the name, so a call that the name brings finds it.
    if (!exported) {
        if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors))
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

bool AutomationBus::hasStopReceiver() const {
    return isSignalConnected(QMetaMethod::fromSignal(&AutomationBus::stopRequested));
}

void AutomationBus::busDisconnected() {
    emit busLost();
}

#include "AutomationBus.moc"
