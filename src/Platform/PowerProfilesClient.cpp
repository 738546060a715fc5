// SPDX-License-Identifier: MIT
#include "Platform/PowerProfilesClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <array>

namespace {
// Reads the active power profile over D-Bus and signals when it may have changed. The service is
// known under two bus names, so activeProfile() asks them in order and watch() listens to both.
// The changed() signal carries no value; a receiver calls activeProfile() again to learn the
// profile.
struct Name {
    QString service;
    QString path;
};
const std::array<Name, 2> names{{
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
     QStringLiteral("/org/freedesktop/UPower/PowerProfiles")},
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles")},
}};
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

PowerProfilesClient::PowerProfilesClient(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus(std::move(systemBus)) {}

// Blocks the calling thread for up to 2000 ms per name, so 4 seconds if neither answers. An error
// or empty reply moves on to the next name, and nullopt means none answered.
std::optional<QString> PowerProfilesClient::activeProfile() const {
    if (!bus.isConnected()) return std::nullopt;
    for (const Name& name : names) {
        auto call = QDBusMessage::createMethodCall(name.service, name.path, propertiesInterface,
                                                   QStringLiteral("Get"));
        // The first argument of Get is an interface, which here has the same name as the service.
        call << name.service << QStringLiteral("ActiveProfile");
        const auto reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) continue;
        return qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    }
    return std::nullopt;
}

void PowerProfilesClient::watch() {
    // A disconnected bus leaves the flag unset, so a later call can still subscribe; after
    // success, repeated calls add no second subscription.
    if (watching || !bus.isConnected()) return;
    watching = true;
    for (const Name& name : names) {
        bus.connect(name.service, name.path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        auto* watcher =
            new QDBusServiceWatcher(name.service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        // A service that starts or stops changes the answer without necessarily sending
        // PropertiesChanged.
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { emit changed(); });
    }
}

void PowerProfilesClient::propertiesChanged(const QString&, const QVariantMap&, const QStringList&) {
    emit changed();
}
