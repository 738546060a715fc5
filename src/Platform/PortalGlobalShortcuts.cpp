// SPDX-License-Identifier: MIT
#include "Platform/PortalGlobalShortcuts.h"

#include "Base/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

// Tokens name request and session objects; unique in the process, as the portal keeps them per caller.
QString newToken() {
    static uint next = 1;
    return QStringLiteral("vellmora_%1_%2").arg(QCoreApplication::applicationPid()).arg(next++);
}

QString objectPathText(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    return v.toString();
}

// One keymap for naming keys: the stored key is a position, and a US layout names positions.
xkb_keymap* usKeymap() {
    static xkb_keymap* keymap = [] {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        if (!context) return static_cast<xkb_keymap*>(nullptr);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        xkb_keymap* made = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        xkb_context_unref(context);
        return made;
    }();
    return keymap;
}
} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection connection) : bus(std::move(connection)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Every request's answer, whatever its path: the portal names the path after our bus name and the
    // token, and an answer may come before the call's reply.
    bus.connect(service, QString(), requestInterface, QStringLiteral("Response"), this,
                SLOT(response(QDBusMessage)));
    bus.connect(service, desktopPath, interface, QStringLiteral("Activated"), this,
                SLOT(activated(QDBusMessage)));
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    closeSession();
}

bool PortalGlobalShortcuts::isOffered(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    // The bus starts the portal when nothing runs it yet, as at an early autostart.
    auto get = QDBusMessage::createMethodCall(
        service, desktopPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, QStringLiteral("version")});
    // The portal answers from its own table; a backend without the interface makes this an error.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString PortalGlobalShortcuts::trigger(quint32 evdevCode, Qt::KeyboardModifiers modifiers) {
    xkb_keymap* keymap = usKeymap();
    if (!keymap) return {};
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, evdevCode + 8, 0, 0, &syms) < 1) return {};
    char name[64];
    if (xkb_keysym_get_name(syms[0], name, sizeof name) <= 0) return {};
    QStringList parts;
    if (modifiers & Qt::ControlModifier) parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier) parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier) parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier) parts << QStringLiteral("LOGO");
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('+'));
}

void PortalGlobalShortcuts::bind(const QList<Binding>& bindings) {
    desired = bindings;
    closeSession();
    // A session on its way takes the latest list when it arrives.
    if (!desired.isEmpty() && !creating) createSession();
}

void PortalGlobalShortcuts::createSession() {
    creating = true;
    const QString token = newToken();
    const QVariantMap options{{QStringLiteral("session_handle_token"), token}};
    call(QStringLiteral("CreateSession"), {options}, [this](uint code, const QVariantMap& results) {
        creating = false;
        if (code != 0) {
            qCInfo(Log::hotkey, "The desktop refused a global shortcuts session (%u)", code);
            emit refused(desired);
            return;
        }
        session = objectPathText(results.value(QStringLiteral("session_handle")));
        if (desired.isEmpty()) {
            closeSession();
            return;
        }
        bindShortcuts();
    });
}

void PortalGlobalShortcuts::bindShortcuts() {
    QList<PortalShortcut> list;
    for (const Binding& b : desired)
        list << PortalShortcut{b.id,
                               {{QStringLiteral("description"), b.description},
                                {QStringLiteral("preferred_trigger"), b.trigger}}};
    const QString boundSession = session;
    const QList<Binding> asked = desired;
    call(QStringLiteral("BindShortcuts"),
         {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(list), QString(), QVariantMap()},
         [this, boundSession, asked](uint code, const QVariantMap&) {
             if (boundSession != session) return; // replaced meanwhile
             if (code == 0) {
                 for (const Binding& b : asked)
                     qCDebug(Log::hotkey, "The desktop bound shortcut %s", qPrintable(b.trigger));
                 return;
             }
             for (const Binding& b : asked)
                 qCInfo(Log::hotkey, "The desktop did not bind shortcut %s", qPrintable(b.trigger));
             emit refused(asked);
         });
}

void PortalGlobalShortcuts::closeSession() {
    if (session.isEmpty()) return;
    const auto close = QDBusMessage::createMethodCall(
        service, session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
    bus.asyncCall(close);
    session.clear();
}

QString PortalGlobalShortcuts::call(const QString& method, const QList<QVariant>& args,
                                    ResponseHandler handler) {
    const QString token = newToken();
    pending[token] = std::move(handler);
    QList<QVariant> withToken = args;
    // The options are always the last argument.
    QVariantMap options = withToken.last().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    withToken.last() = options;
    auto message = QDBusMessage::createMethodCall(service, desktopPath, interface, method);
    message.setArguments(withToken);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, token, method](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (!reply.isError()) return;
                qCInfo(Log::hotkey, "The portal's %s failed: %s", qPrintable(method),
                       qPrintable(reply.error().message()));
                const auto found = pending.find(token);
                if (found == pending.end()) return;
                const ResponseHandler handler = std::move(found->second);
                pending.erase(found);
                handler(2, {});
            });
    return token;
}

void PortalGlobalShortcuts::response(const QDBusMessage& message) {
    const QString token = message.path().section(QLatin1Char('/'), -1);
    const auto found = pending.find(token);
    if (found == pending.end() || message.arguments().size() < 2) return;
    const ResponseHandler handler = std::move(found->second);
    pending.erase(found);
    const uint code = message.arguments().at(0).toUInt();
    QVariantMap results;
    const QVariant raw = message.arguments().at(1);
    if (raw.canConvert<QDBusArgument>())
        raw.value<QDBusArgument>() >> results;
    else
        results = raw.toMap();
    handler(code, results);
}

void PortalGlobalShortcuts::activated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || session.isEmpty() || objectPathText(args.at(0)) != session) return;
    emit shortcutActivated(args.at(1).toString());
}
