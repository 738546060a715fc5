// SPDX-License-Identifier: MIT
#include "Platform/PowerProfilesClient.h"

#include "Platform/AsyncBusCall.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <array>

namespace {
// The service string also serves as the name of the interface that holds ActiveProfile, so one
// entry is enough to address a whole call.
struct Name {
    QString service;
    QString path;
};
// The order is the preference: ask() starts at index 0 and moves on only after a failure.
const std::array<Name, 2> names{{
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
     QStringLiteral("/org/freedesktop/UPower/PowerProfiles")},
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles")},
}};
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

PowerProfilesClient::PowerProfilesClient(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus(std::move(systemBus)) {}

void PowerProfilesClient::refresh() {
    // Counting up comes before the bus check, so replies still under way turn stale even when this
    // read ends at once.
    const quint64 round = ++rounds;
    if (!bus.isConnected()) return answered(round, std::nullopt);
    ask(round, 0);
}

// The names in turn: the next is asked only when the one before gave no answer.
void PowerProfilesClient::ask(quint64 round, size_t index) {
    if (index == names.size()) return answered(round, std::nullopt);
    const Name& name = names[index];
    auto call =
        QDBusMessage::createMethodCall(name.service, name.path, propertiesInterface, QStringLiteral("Get"));
    call << name.service << QStringLiteral("ActiveProfile");
    // With two names the index runs 0, 1, then 2, which equals names.size() and ends the round
    // with no profile.
    AsyncBusCall::send(bus, call, 2000, this, [this, round, index](const QDBusMessage& reply) {
        // Without this check a late failure would go on to question the next name for an abandoned
        // round.
        if (round != rounds) return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return ask(round, index + 1);
        // Get wraps its value in a variant; one that holds no string gives an empty string, which
        // still counts as an answer.
        answered(round, qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toString());
    });
}

void PowerProfilesClient::answered(quint64 round, std::optional<QString> profile) {
    if (round != rounds) return;
    // The first read says something only when a daemon answered; every later one follows a notice.
    const bool news = answeredBefore || profile;
    answeredBefore = true;
    // Stored before the signal, so a slot that calls activeProfile() sees the new value.
    last = std::move(profile);
    if (news) emit changed();
}

void PowerProfilesClient::watch() {
    // The flag is set only once the bus is connected, so a call made too early can be repeated.
    if (watching || !bus.isConnected()) return;
    watching = true;
    for (const Name& name : names) {
        bus.connect(name.service, name.path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        auto* watcher =
            new QDBusServiceWatcher(name.service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { refresh(); });
    }
    // Reading after subscribing leaves no gap in which a change could go unnoticed.
    refresh();
}

// The payload is ignored: a full read keeps the preference order, so a notice under the older name
// cannot displace the current one's answer.
void PowerProfilesClient::propertiesChanged(const QString&, const QVariantMap&, const QStringList&) {
    refresh();
}
