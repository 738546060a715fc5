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
#include <algorithm>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace {
// Registers global shortcuts through the desktop portal on D-Bus and reports their activation.
// bind() stores the wanted list, closes the current session and has createSession ask for a new
// one; bindShortcuts sends the list once the session handle arrives, and activated() passes on
// presses that belong to that session. A portal method answers through its method reply and a
// separate Response signal: call() files a handler in pending under a fresh token, and response()
// or a failed reply takes it out and runs it.
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One entry of the list that BindShortcuts takes. Both operators below must keep the same field
// order, as that order is the wire format.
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

// Requests are named by tokens unique in the process, as the portal keeps them per caller.
QString newToken() {
    static uint next = 1;
    return QStringLiteral("vellmora_%1").arg(next++);
}

// The session's token names the desktop's component for our shortcuts (KDE names it after the token), so
// it is the same on every launch.
const QString sessionToken = QStringLiteral("vellmora");

// Accepts a handle sent either as an object path or as a plain string, so that both forms compare
// equal to session.
QString objectPathText(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    return v.toString();
}

// The shortcuts of an answer or a signal (a(sa{sv})), by id, with the desktop's text for each trigger.
PortalGlobalShortcuts::Bound boundIn(const QVariant& value) {
    PortalGlobalShortcuts::Bound bound;
    QList<PortalShortcut> list;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    else if (value.canConvert<QList<PortalShortcut>>())
        list = value.value<QList<PortalShortcut>>();
    for (const PortalShortcut& s : list)
        bound[s.id] = s.properties.value(QStringLiteral("trigger_description")).toString();
    return bound;
}

// One keymap for naming keys: the stored key is a position, and a US layout names positions.
xkb_keymap* usKeymap() {
    // Built on first use and kept for the life of the process. A null result is kept as well, so a
    // failure is not tried again.
    static xkb_keymap* keymap = [] {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        if (!context) return static_cast<xkb_keymap*>(nullptr);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        xkb_keymap* made = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        // The keymap holds its own reference to the context, so ours can go.
        xkb_context_unref(context);
        return made;
    }();
    return keymap;
}
} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection connection, QString id)
    : bus(std::move(connection)), appId(std::move(id)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Every request's answer, whatever its path: the portal names the path after our bus name and the
    // token, and an answer may come before the call's reply.
    bus.connect(service, QString(), requestInterface, QStringLiteral("Response"), this,
                SLOT(response(QDBusMessage)));
    bus.connect(service, desktopPath, interface, QStringLiteral("Activated"), this,
                SLOT(activated(QDBusMessage)));
    bus.connect(service, desktopPath, interface, QStringLiteral("ShortcutsChanged"), this,
                SLOT(shortcutsChanged(QDBusMessage)));
    registerApplication();
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    closeSession();
}

void PortalGlobalShortcuts::askOffered(const QDBusConnection& bus, QObject* context,
                                       std::function<void(bool)> answer) {
    if (!bus.isConnected()) {
        const auto refuse = [answer] { answer(false); };
        QMetaObject::invokeMethod(context, refuse, Qt::QueuedConnection);
        return;
    }
    // The bus starts the portal when nothing runs it yet, as at an early autostart.
    auto get = QDBusMessage::createMethodCall(
        service, desktopPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, QStringLiteral("version")});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, 25000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answer](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         // The portal answers from its own table; a backend without the interface makes
                         // this an error.
                         answer(!w->isError());
                     });
}

void PortalGlobalShortcuts::registerApplication() {
    if (!bus.isConnected()) {
        offered = Availability::notOffered;
        QMetaObject::invokeMethod(this, &PortalGlobalShortcuts::availabilityChanged, Qt::QueuedConnection);
        return;
    }
    const auto ask = [this] {
        askOffered(bus, this, [this](bool yes) {
            offered = yes ? Availability::offered : Availability::notOffered;
            emit availabilityChanged();
            if (yes && !desired.isEmpty() && !creating && session.isEmpty()) startSession();
        });
    };
    if (appId.isEmpty()) {
        ask();
        return;
    }
    // Before any other request of this connection, as the registry takes only a caller the portal has
    // not identified yet; portals before 1.19 have no registry, which changes nothing.
    auto message = QDBusMessage::createMethodCall(service, desktopPath,
                                                  QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                  QStringLiteral("Register"));
    message.setArguments({appId, QVariantMap()});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 25000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ask](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError())
            qCDebug(Log::hotkey, "The portal has no registry for %s: %s", qPrintable(appId),
                    qPrintable(w->error().message()));
        ask();
    });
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
    if (bindings == desired && (creating || !session.isEmpty())) return;
    desired = bindings;
    answered = false;
    closeSession();
    // A session on its way takes the latest list when it arrives; before the portal has answered whether
    // it offers shortcuts, that answer starts it.
    if (!desired.isEmpty() && !creating && offered == Availability::offered) startSession();
}

QVariant PortalGlobalShortcuts::shortcutList() const {
    QList<PortalShortcut> list;
    for (const Binding& b : desired)
        list << PortalShortcut{b.id,
                               {{QStringLiteral("description"), b.description},
                                {QStringLiteral("preferred_trigger"), b.trigger}}};
    return QVariant::fromValue(list);
}

void PortalGlobalShortcuts::startSession() {
    creating = true;
    // The shortcuts go along: KDE's portal registers them from here, and answers with what it bound.
    const QVariantMap options{{QStringLiteral("session_handle_token"), sessionToken},
                              {QStringLiteral("shortcuts"), shortcutList()}};
    call(QStringLiteral("CreateSession"), {options}, [this](uint code, const QVariantMap& results) {
        creating = false;
        if (code != 0) {
            qCInfo(Log::hotkey, "The desktop refused a global shortcuts session (%u)", code);
            settle({});
            return;
        }
        session = objectPathText(results.value(QStringLiteral("session_handle")));
        if (desired.isEmpty()) {
            closeSession();
            return;
        }
        listShortcuts(true);
    });
}

void PortalGlobalShortcuts::listShortcuts(bool bindMissing) {
    const QString listed = session;
    call(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(session)), QVariantMap()},
         [this, listed, bindMissing](uint code, const QVariantMap& results) {
             if (listed != session) return; // replaced meanwhile
             const Bound now = code == 0 ? boundIn(results.value(QStringLiteral("shortcuts"))) : Bound();
             // Bound already (an everyday launch): nothing to ask, so the desktop opens nothing. A trigger
             // this process asked for before and that changed since is asked for again.
             bool complete = true;
             for (const Binding& b : desired) {
                 const auto before = std::find_if(askedBefore.begin(), askedBefore.end(),
                                                  [&](const Binding& a) { return a.id == b.id; });
                 if (!now.count(b.id) || (before != askedBefore.end() && before->trigger != b.trigger))
                     complete = false;
             }
             if (complete || !bindMissing) {
                 settle(now);
                 return;
             }
             bindShortcuts();
         });
}

void PortalGlobalShortcuts::bindShortcuts() {
    const QString boundSession = session;
    askedBefore = desired;
    for (const Binding& b : desired)
        qCDebug(Log::hotkey, "Asking the desktop to bind shortcut %s", qPrintable(b.trigger));
    call(QStringLiteral("BindShortcuts"),
         {QVariant::fromValue(QDBusObjectPath(session)), shortcutList(), QString(), QVariantMap()},
         [this, boundSession](uint code, const QVariantMap&) {
             if (boundSession != session) return; // replaced meanwhile
             // What is bound decides, not the code: GNOME answers 2 also when it bound them.
             if (code != 0) qCDebug(Log::hotkey, "The desktop answered the binding with %u", code);
             listShortcuts(false);
         });
}

void PortalGlobalShortcuts::settle(const Bound& now) {
    boundNow = now;
    answered = true;
    for (const Binding& b : desired) {
        if (boundNow.count(b.id))
            qCDebug(Log::hotkey, "The desktop bound shortcut %s as %s", qPrintable(b.trigger),
                    qPrintable(boundNow.at(b.id)));
        else
            qCInfo(Log::hotkey, "The desktop did not bind shortcut %s", qPrintable(b.trigger));
    }
    emit boundChanged();
}

void PortalGlobalShortcuts::closeSession() {
    // With no session there is nothing to do, so bind() and the destructor need not check first.
    if (session.isEmpty()) return;
    const auto close = QDBusMessage::createMethodCall(
        service, session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
    bus.asyncCall(close);
    // Cleared without waiting for a reply, so late activations and binding answers for the old
    // session no longer match.
    session.clear();
}

QString PortalGlobalShortcuts::call(const QString& method, const QList<QVariant>& args,
                                    ResponseHandler handler) {
    const QString token = newToken();
    // Filed before the message is sent, because the Response signal may overtake the method's
    // reply.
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
                // Success only means that the request was accepted. The handler stays in pending
                // until the Response signal brings the outcome.
                if (!reply.isError()) return;
                qCInfo(Log::hotkey, "The portal's %s failed: %s", qPrintable(method),
                       qPrintable(reply.error().message()));
                const auto found = pending.find(token);
                // The Response signal may already have used up the handler.
                if (found == pending.end()) return;
                const ResponseHandler handler = std::move(found->second);
                pending.erase(found);
                // Any code but 0 counts as a refusal to the handlers, so a failed call ends the
                // same way as a refused one.
                handler(2, {});
            });
    return token;
}

void PortalGlobalShortcuts::response(const QDBusMessage& message) {
    // A path ending in /vellmora_4242_7 yields the token vellmora_4242_7.
    const QString token = message.path().section(QLatin1Char('/'), -1);
    const auto found = pending.find(token);
    // The subscription covers all request paths, so answers with a token not filed here are
    // ignored.
    if (found == pending.end() || message.arguments().size() < 2) return;
    const ResponseHandler handler = std::move(found->second);
    // Erased before the handler runs, since the handler may start another call() and add to
    // pending.
    pending.erase(found);
    const uint code = message.arguments().at(0).toUInt();
    QVariantMap results;
    const QVariant raw = message.arguments().at(1);
    // A map nested in a message usually arrives still marshalled and has to be unpacked; a ready
    // map is taken as it is.
    if (raw.canConvert<QDBusArgument>())
        raw.value<QDBusArgument>() >> results;
    else
        results = raw.toMap();
    handler(code, results);
}

void PortalGlobalShortcuts::shortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || session.isEmpty() || objectPathText(args.at(0)) != session) return;
    settle(boundIn(args.at(1)));
}

void PortalGlobalShortcuts::activated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The first argument is the session and the second the shortcut's id. Activations of another
    // or an already closed session are dropped.
    if (args.size() < 2 || session.isEmpty() || objectPathText(args.at(0)) != session) return;
    emit shortcutActivated(args.at(1).toString());
}
