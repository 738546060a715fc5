// SPDX-License-Identifier: MIT
#include "Platform/AccessibilitySettings.h"

#include "Base/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

using SettingsTable = QMap<QString, QVariantMap>;

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* gnomeInterface = "org.gnome.desktop.interface";
constexpr const char* gnomeA11y = "org.gnome.desktop.a11y.interface";
constexpr const char* kde = "org.kde.kdeglobals.KDE";

QVariant unwrap(QVariant v) {
    // Loops because variants can nest: a variant holding a variant holding 1 comes out as plain 1.
    while (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

QString keyOf(const QString& ns, const QString& key) {
    // The separator keeps pairs distinct: without it "ab" with "c" and "a" with "bc" would share
    // one key.
    return ns + QLatin1Char('\n') + key;
}

} // namespace

Q_DECLARE_METATYPE(SettingsTable)

AccessibilitySettings::AccessibilitySettings(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), bus(connection) {
    // QtDBus can turn the reply's nested map into a SettingsTable only once the type is
    // registered.
    qDBusRegisterMetaType<SettingsTable>();
    // Subscribed before the first read, so a change made while that read is under way is not
    // missed.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    readAll();
}

void AccessibilitySettings::readAll() {
    auto msg = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ReadAll"));
    msg << QStringList{appearance, gnomeInterface, gnomeA11y, kde};
    // Asynchronous, with a 3000 ms limit: until the reply comes, the getters give the defaults and
    // isLoaded() is false.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<SettingsTable> reply = *w;
        if (reply.isError()) {
            qCDebug(Log::ui, "No portal settings (%s); using the defaults", qPrintable(reply.error().name()));
        } else {
            const SettingsTable table = reply.value();
            for (auto ns = table.cbegin(); ns != table.cend(); ++ns)
                for (auto it = ns->cbegin(); it != ns->cend(); ++it)
                    store(ns.key(), it.key(), it.value());
        }
        // Set after a failure too, and before recompute(), so receivers of changed() already see
        // isLoaded() as true.
        loaded = true;
        recompute();
    });
}

void AccessibilitySettings::settingChanged(const QString& ns, const QString& key, const QDBusVariant& v) {
    // Changes arrive from any namespace and are all stored; recompute() looks up just the keys it
    // knows.
    store(ns, key, v.variant());
    recompute();
}

void AccessibilitySettings::store(const QString& ns, const QString& key, const QVariant& v) {
    values.insert(keyOf(ns, key), unwrap(v));
}

QVariant AccessibilitySettings::value(const char* ns, const char* key) const {
    // An absent key gives an invalid QVariant, which recompute() takes as "ask the next source".
    return values.value(keyOf(QString::fromLatin1(ns), QString::fromLatin1(key)));
}

void AccessibilitySettings::recompute() {
    bool motion = false;
    // The first source that is present decides, even when it says no: reduced-motion 0 allows
    // motion although GNOME's enable-animations may be false. Contrast below follows the same
    // rule.
    if (const QVariant v = value(appearance, "reduced-motion"); v.isValid())
        motion = v.toUInt() == 1;
    else if (const QVariant g = value(gnomeInterface, "enable-animations"); g.isValid())
        motion = !g.toBool();
    else if (const QVariant k = value(kde, "AnimationDurationFactor"); k.isValid())
        motion = k.toDouble() <= 0;

    bool contrast = false;
    if (const QVariant v = value(appearance, "contrast"); v.isValid())
        contrast = v.toUInt() == 1;
    else if (const QVariant g = value(gnomeA11y, "high-contrast"); g.isValid())
        contrast = g.toBool();

    // A first read that matches the defaults sends no changed(), so the signal cannot serve as
    // notice that loading is done.
    if (motion == motionReduced && contrast == contrastIncreased) return;
    motionReduced = motion;
    contrastIncreased = contrast;
    qCInfo(Log::ui, "Accessibility settings: reduce motion %d, increase contrast %d", motion, contrast);
    emit changed();
}
