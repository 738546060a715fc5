// SPDX-License-Identifier: MIT
#include "Platform/PowerInhibitor.h"

#include "Platform/BusError.h"
#include "Platform/Identity.h"
#include "Platform/X11ScreenSaverSuspension.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>
#include <algorithm>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString gnomeSession = QStringLiteral("org.gnome.SessionManager");
const QString powerManagement = QStringLiteral("org.freedesktop.PowerManagement");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");

// gnome-session and portal flags: 4 suspend, 8 idle.
constexpr uint32_t flagSuspend = 4;
constexpr uint32_t flagIdle = 8;

constexpr int releaseTimeoutMs = 1000;

using Service = PowerInhibitor::Service;

std::optional<Service> serviceOf(const QString& busName) {
    if (busName == login1) return Service::logind;
    if (busName == gnomeSession) return Service::gnomeSession;
    if (busName == powerManagement) return Service::powerManagement;
    if (busName == screenSaver) return Service::screenSaver;
    if (busName == portal) return Service::portal;
    return std::nullopt;
}

// The desktop services in the order the desktop's lock is sought.
int rank(Service s) {
    switch (s) {
    case Service::gnomeSession:
        return 0;
    case Service::powerManagement:
    case Service::screenSaver:
        return 1;
    case Service::portal:
        return 2;
    case Service::logind:
    case Service::x11ScreenSaver:
        return 3; // not desktop services
    }
    return 3;
}

// The portal answers a refused inhibition only with a Response signal on the request's object.
class PortalResponseWatch : public QObject {
    Q_OBJECT
  public:
    PortalResponseWatch(std::function<void(uint)> refused) : refused(std::move(refused)) {}
  public slots:
    void Response(uint code, const QVariantMap&) {
        if (code != 0) refused(code);
    }

  private:
    std::function<void(uint)> refused;
};

} // namespace

// One lock held at one service.
struct PowerInhibitor::Handle {
    Service service = Service::logind;
    QDBusUnixFileDescriptor fd; // logind: shared, closed with its last copy, which gives the lock back
    uint32_t cookie = 0;        // gnome-session, PowerManagement, ScreenSaver
    QString request;            // the portal's request object
    std::shared_ptr<QObject> responseWatch;
    bool keepsDisplayOn = false;
};

// One layer of an assertion: the locks it holds and the request that is to replace them.
struct PowerInhibitor::Slot {
    std::vector<Handle> held;
    uint64_t serial = 0;         // the request in flight; 0 when none
    bool portalIdleOnly = false; // the portal refused suspend and idle together
};

struct PowerInhibitor::Assertion {
    bool display = false;
    QString why;
    bool live = true; // false: released, kept only until a replacement holds something
    Slot sleep;
    Slot desktop;
    Slot& slot(Layer layer) { return layer == Layer::sleep ? sleep : desktop; }
    bool any() const { return !sleep.held.empty() || !desktop.held.empty(); }
    bool keepsDisplayOn() const {
        return std::any_of(desktop.held.begin(), desktop.held.end(),
                           [](const Handle& h) { return h.keepsDisplayOn; });
    }
};

PowerInhibitor::PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), system(std::move(systemBus)), session(std::move(sessionBus)) {
    const auto watch = [this](const QDBusConnection& bus, const QStringList& names) {
        if (!bus.isConnected()) return;
        auto* watcher =
            new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        watcher->setWatchedServices(names);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PowerInhibitor::ownerChanged);
    };
    watch(system, {login1});
    watch(session, {gnomeSession, powerManagement, screenSaver, portal});
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PowerInhibitor::finishReleases);
}

void PowerInhibitor::finishReleases() {
    // A cookie still on its way from a session service is taken and given back; returns sent by the
    // stop at quit reach their services before the process goes. logind's locks die with the process.
    for (const auto& watcher : std::vector(asking))
        if (watcher) watcher->waitForFinished();
    asking.clear();
    for (QDBusPendingCall& pending : releasing)
        pending.waitForFinished();
    releasing.clear();
}

PowerInhibitor::~PowerInhibitor() {
    for (auto& [id, a] : assertions) {
        giveBack(a.sleep.held);
        giveBack(a.desktop.held);
    }
}

QString PowerInhibitor::serviceName(Service service) {
    switch (service) {
    case Service::logind:
        return QStringLiteral("logind");
    case Service::gnomeSession:
        return QStringLiteral("gnome-session");
    case Service::powerManagement:
        return QStringLiteral("the PowerManagement service");
    case Service::screenSaver:
        return QStringLiteral("the ScreenSaver service");
    case Service::portal:
        return QStringLiteral("the desktop portal");
    case Service::x11ScreenSaver:
        return QStringLiteral("the X screen saver");
    }
    return {};
}

uint32_t PowerInhibitor::create(bool display, const QString& why) {
    const uint32_t id = nextID++;
    Assertion& a = assertions[id];
    a.display = display;
    a.why = why;
    request(id, Layer::sleep);
    request(id, Layer::desktop);
    update();
    return id;
}

void PowerInhibitor::rename(uint32_t id, const QString& why) {
    const auto it = assertions.find(id);
    if (it == assertions.end() || !it->second.live) return;
    it->second.why = why;
    request(id, Layer::sleep);
    request(id, Layer::desktop);
    update();
}

void PowerInhibitor::release(uint32_t id) {
    const auto it = assertions.find(id);
    if (it == assertions.end() || !it->second.live) return;
    // A reply still on its way is given back when it arrives.
    it->second.live = false;
    it->second.sleep.serial = 0;
    it->second.desktop.serial = 0;
    update();
}

bool PowerInhibitor::holds(uint32_t id) const {
    const auto it = assertions.find(id);
    return it != assertions.end() && it->second.live;
}

std::optional<PowerInhibitor::Holding> PowerInhibitor::holding(uint32_t id) const {
    const auto it = assertions.find(id);
    if (it == assertions.end() || !it->second.live) return std::nullopt;
    const Assertion& a = it->second;
    Holding h;
    h.sleepLock = !a.sleep.held.empty();
    if (!a.desktop.held.empty()) h.desktopLock = a.desktop.held.front().service;
    h.displayLock = a.display && (a.keepsDisplayOn() || (x11 && a.desktop.serial == 0));
    h.settled = a.sleep.serial == 0 && a.desktop.serial == 0;
    return h;
}

bool PowerInhibitor::isHoldingAnything() const {
    if (x11) return true;
    return std::any_of(assertions.begin(), assertions.end(), [](const auto& e) { return e.second.any(); });
}

bool PowerInhibitor::isSettled() const {
    return std::all_of(assertions.begin(), assertions.end(), [](const auto& e) {
        return !e.second.live || (e.second.sleep.serial == 0 && e.second.desktop.serial == 0);
    });
}

void PowerInhibitor::call(QDBusConnection& bus, const QString& service, const QString& path,
                          const QString& iface, const QString& method, const QVariantList& args,
                          bool autoStart, std::function<void(const QDBusMessage&)> onReply) {
    if (!bus.isConnected()) {
        // Answered a turn later, as a reply would be, so callers see one order of events.
        QMetaObject::invokeMethod(
            this,
            [onReply] {
                onReply(QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                                  QStringLiteral("Not connected to the bus")));
            },
            Qt::QueuedConnection);
        return;
    }
    auto msg = QDBusMessage::createMethodCall(service, path, iface, method);
    msg.setArguments(args);
    msg.setAutoStartService(autoStart);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, callTimeoutMs), this);
    if (&bus == &session) {
        std::erase_if(asking, [](const auto& w) { return !w || w->isFinished(); });
        asking.emplace_back(watcher);
    }
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, onReply] {
        watcher->deleteLater();
        onReply(watcher->reply());
    });
}

PowerInhibitor::Slot* PowerInhibitor::wanted(uint32_t id, Layer layer, uint64_t serial) {
    const auto it = assertions.find(id);
    if (it == assertions.end() || !it->second.live) return nullptr;
    Slot& slot = it->second.slot(layer);
    return slot.serial == serial ? &slot : nullptr;
}

void PowerInhibitor::request(uint32_t id, Layer layer) {
    Assertion& a = assertions.at(id);
    const uint64_t serial = nextSerial++;
    a.slot(layer).serial = serial;
    a.slot(layer).portalIdleOnly = false;
    if (layer == Layer::sleep) {
        const bool display = a.display;
        call(system, login1, QStringLiteral("/org/freedesktop/login1"),
             QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"),
             {display ? QStringLiteral("idle:sleep") : QStringLiteral("sleep"),
              QString::fromLatin1(Identity::appName), a.why, QStringLiteral("block")},
             true, [this, id, serial, display](const QDBusMessage& reply) {
                 std::vector<Handle> got;
                 if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                     Handle h;
                     h.fd = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
                     if (h.fd.isValid()) got.push_back(std::move(h));
                 }
                 if (!wanted(id, Layer::sleep, serial)) return giveBack(got);
                 if (got.empty())
                     emit lockFailed(Service::logind, display, busError(reply));
                 else
                     emit lockTaken(Service::logind, display);
                 finish(id, Layer::sleep, std::move(got));
             });
        return;
    }
    askDesktop(id, serial, Service::gnomeSession, {});
}

void PowerInhibitor::askDesktop(uint32_t id, uint64_t serial, Service candidate, std::vector<Handle> got) {
    Assertion& a = assertions.at(id);
    const bool display = a.display;
    const QString app = QString::fromLatin1(Identity::desktopId);
    const QString name = QString::fromLatin1(Identity::appName);
    const uint32_t flags = display ? (flagSuspend | flagIdle) : flagSuspend;

    QDBusConnection* bus = &session;
    QString busName, path, iface;
    QVariantList args;
    bool autoStart = false;
    QString portalRequest;
    std::shared_ptr<QObject> responseWatch;
    switch (candidate) {
    case Service::gnomeSession:
        busName = iface = gnomeSession;
        path = QStringLiteral("/org/gnome/SessionManager");
        args = {app, 0u, a.why, flags};
        break;
    case Service::powerManagement:
        busName = powerManagement;
        path = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
        iface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
        args = {name, a.why};
        break;
    case Service::screenSaver:
        busName = iface = screenSaver;
        path = QStringLiteral("/org/freedesktop/ScreenSaver");
        args = {name, a.why};
        break;
    case Service::portal: {
        busName = portal;
        path = QStringLiteral("/org/freedesktop/portal/desktop");
        iface = QStringLiteral("org.freedesktop.portal.Inhibit");
        const QString token = QStringLiteral("vellmora%1").arg(nextSerial++);
        args = {QString(), a.desktop.portalIdleOnly ? flagIdle : flags,
                QVariantMap{{QStringLiteral("reason"), a.why}, {QStringLiteral("handle_token"), token}}};
        autoStart = true; // the portal is started on demand
        // Listening before the call, so a refusal cannot pass unseen.
        portalRequest = portalRequestPath(token);
        auto* watch =
            new PortalResponseWatch([this, portalRequest](uint code) { portalRefused(portalRequest, code); });
        responseWatch = std::shared_ptr<QObject>(watch, [](QObject* o) { o->deleteLater(); });
        session.connect(portal, portalRequest, QStringLiteral("org.freedesktop.portal.Request"),
                        QStringLiteral("Response"), watch, SLOT(Response(uint, QVariantMap)));
        break;
    }
    case Service::logind:
    case Service::x11ScreenSaver:
        return; // not asked here
    }

    call(*bus, busName, path, iface, QStringLiteral("Inhibit"), args, autoStart,
         [this, id, serial, candidate, display, got, portalRequest,
          responseWatch](const QDBusMessage& reply) mutable {
             std::optional<Handle> handle;
             Error error = busError(reply);
             if (!portalRequest.isEmpty() && refusedRequests.erase(portalRequest)) {
                 error = Error{QStringLiteral("org.freedesktop.portal.Request.Response: the portal's backend "
                                              "refused the inhibition")};
             } else if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                 Handle h;
                 h.service = candidate;
                 const QVariant first = reply.arguments().constFirst();
                 if (candidate == Service::portal) {
                     h.request = first.value<QDBusObjectPath>().path();
                     h.responseWatch = responseWatch;
                 } else
                     h.cookie = first.toUInt();
                 h.keepsDisplayOn = display && candidate != Service::powerManagement;
                 handle = std::move(h);
             }
             if (!wanted(id, Layer::desktop, serial)) {
                 if (handle) got.push_back(std::move(*handle));
                 return giveBack(got);
             }
             if (handle)
                 emit lockTaken(candidate, display);
             else
                 emit lockFailed(candidate, display, error);
             if (!wanted(id, Layer::desktop, serial)) { // a slot connected to the signal may have moved on
                 if (handle) got.push_back(std::move(*handle));
                 return giveBack(got);
             }
             switch (candidate) {
             case Service::gnomeSession:
                 if (handle) return finish(id, Layer::desktop, {std::move(*handle)});
                 return askDesktop(id, serial, Service::powerManagement, {});
             case Service::powerManagement:
                 if (!handle) return askDesktop(id, serial, Service::portal, {});
                 if (display) return askDesktop(id, serial, Service::screenSaver, {std::move(*handle)});
                 return finish(id, Layer::desktop, {std::move(*handle)});
             case Service::screenSaver:
                 if (handle) got.push_back(std::move(*handle));
                 return finish(id, Layer::desktop, std::move(got));
             case Service::portal:
             case Service::logind:
             case Service::x11ScreenSaver:
                 if (handle) got.push_back(std::move(*handle));
                 return finish(id, Layer::desktop, std::move(got));
             }
         });
}

QString PowerInhibitor::portalRequestPath(const QString& token) const {
    QString sender = session.baseService();
    sender.remove(0, 1).replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
}

void PowerInhibitor::portalRefused(const QString& request, uint code) {
    for (auto& [id, a] : assertions) {
        auto& held = a.desktop.held;
        const auto it =
            std::find_if(held.begin(), held.end(), [&](const Handle& h) { return h.request == request; });
        if (it == held.end()) continue;
        held.erase(it); // the portal has dropped the request itself
        if (!a.live) break;
        emit lockFailed(Service::portal, a.display,
                        Error{QStringLiteral("org.freedesktop.portal.Request.Response: the portal's backend "
                                             "refused the inhibition (response %1)")
                                  .arg(code)});
        // Some backends keep only the screen on; that is what display mode needs of them.
        if (a.display && !a.desktop.portalIdleOnly && held.empty()) {
            const uint64_t serial = nextSerial++;
            a.desktop.serial = serial;
            a.desktop.portalIdleOnly = true;
            askDesktop(id, serial, Service::portal, {});
        }
        return update();
    }
    refusedRequests.insert(request);
}

void PowerInhibitor::finish(uint32_t id, Layer layer, std::vector<Handle> got) {
    Slot& slot = assertions.at(id).slot(layer);
    slot.serial = 0;
    // A layer whose new lock failed keeps its old one; otherwise the old one goes only now.
    if (!got.empty()) {
        std::swap(slot.held, got);
        giveBack(got);
    }
    update();
}

void PowerInhibitor::giveBack(std::vector<Handle>& handles) {
    for (Handle& h : handles) {
        const auto send = [&](const QString& busName, const QString& path, const QString& iface,
                              const QString& method, const QVariantList& args) {
            if (!session.isConnected()) return;
            auto msg = QDBusMessage::createMethodCall(busName, path, iface, method);
            msg.setArguments(args);
            msg.setAutoStartService(false);
            std::erase_if(releasing, [](const QDBusPendingCall& p) { return p.isFinished(); });
            releasing.push_back(session.asyncCall(msg, releaseTimeoutMs)); // only the quit waits for it
        };
        switch (h.service) {
        case Service::logind:
            break; // the fd closes with the last handle
        case Service::gnomeSession:
            send(gnomeSession, QStringLiteral("/org/gnome/SessionManager"), gnomeSession,
                 QStringLiteral("Uninhibit"), {h.cookie});
            break;
        case Service::powerManagement:
            send(powerManagement, QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                 QStringLiteral("org.freedesktop.PowerManagement.Inhibit"), QStringLiteral("UnInhibit"),
                 {h.cookie});
            break;
        case Service::screenSaver:
            send(screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver,
                 QStringLiteral("UnInhibit"), {h.cookie});
            break;
        case Service::portal:
            send(portal, h.request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"),
                 {});
            break;
        case Service::x11ScreenSaver:
            break;
        }
    }
    handles.clear();
}

void PowerInhibitor::ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    const auto service = serviceOf(name);
    if (!service) return;
    const auto atService = [&](const Handle& h) { return h.service == *service; };
    for (auto& [id, a] : assertions) {
        bool lost = false;
        if (!oldOwner.isEmpty()) {
            // The locks went with the service; nothing is left to give back there.
            for (Slot* slot : {&a.sleep, &a.desktop}) {
                if (std::none_of(slot->held.begin(), slot->held.end(), atService)) continue;
                lost = true;
                std::erase_if(slot->held, atService);
                // The PowerManagement half outlives the ScreenSaver; any other partner is returned.
                if (*service != Service::screenSaver) giveBack(slot->held);
            }
        }
        if (!a.live) continue;
        if (*service == Service::logind) {
            if (lost || !newOwner.isEmpty()) request(id, Layer::sleep);
            continue;
        }
        const bool appeared = !newOwner.isEmpty();
        const bool better = a.desktop.held.empty() || rank(*service) < rank(a.desktop.held.front().service) ||
                            (*service == Service::screenSaver && a.display && !a.keepsDisplayOn() &&
                             a.desktop.held.front().service == Service::powerManagement);
        if (lost || (appeared && better)) request(id, Layer::desktop);
    }
    update();
}

bool PowerInhibitor::wantsX11() const {
    return std::any_of(assertions.begin(), assertions.end(), [](const auto& e) {
        const Assertion& a = e.second;
        return a.display && a.desktop.serial == 0 && !a.keepsDisplayOn() && (a.live || a.any());
    });
}

void PowerInhibitor::update() {
    // Let go of released assertions once no replacement waits, or once one holds something.
    const bool waiting = std::any_of(assertions.begin(), assertions.end(), [](const auto& e) {
        return e.second.live && (e.second.sleep.serial != 0 || e.second.desktop.serial != 0);
    });
    const bool liveHolds = std::any_of(assertions.begin(), assertions.end(),
                                       [](const auto& e) { return e.second.live && e.second.any(); });
    const bool anyLive =
        std::any_of(assertions.begin(), assertions.end(), [](const auto& e) { return e.second.live; });
    for (auto it = assertions.begin(); it != assertions.end();) {
        Assertion& a = it->second;
        if (!a.live && (!a.any() || (!waiting && (liveHolds || !anyLive)))) {
            giveBack(a.sleep.held);
            giveBack(a.desktop.held);
            it = assertions.erase(it);
        } else {
            ++it;
        }
    }

    if (!wantsX11()) {
        x11.reset();
        x11Failed = false;
    } else if (!x11 && !x11Failed) {
        auto suspension = X11ScreenSaverSuspension::begin();
        if (suspension) {
            x11 = std::move(suspension).value();
            emit lockTaken(Service::x11ScreenSaver, true);
        } else {
            x11Failed = true; // tried again once display mode is asked for anew
            emit lockFailed(Service::x11ScreenSaver, true, suspension.error());
        }
    }

    std::vector<std::pair<uint32_t, Holding>> now;
    for (const auto& [id, a] : assertions)
        if (const auto h = holding(id)) now.emplace_back(id, *h);
    now.emplace_back(0, Holding{isHoldingAnything(), std::nullopt, false, isSettled()});
    if (reported == now) return;
    reported = std::move(now);
    emit changed();
}

#include "PowerInhibitor.moc"
