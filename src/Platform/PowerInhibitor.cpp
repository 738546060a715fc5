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
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <limits>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString gnomeSession = QStringLiteral("org.gnome.SessionManager");
const QString powerManagement = QStringLiteral("org.freedesktop.PowerManagement");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// gnome-session and portal flags: 4 suspend, 8 idle.
constexpr uint32_t flagSuspend = 4;
// Display mode sends both bits, 4 | 8 = 12; an assertion for sleep alone sends 4. The retry in
// portalRefused() sends 8 by itself.
constexpr uint32_t flagIdle = 8;

constexpr int releaseTimeoutMs = 1000;
// libdbus's "never": a lock request is kept until its service answers or leaves the bus.
constexpr int untilAnswered = std::numeric_limits<int>::max();

using Service = PowerInhibitor::Service;

// Maps a watched bus name back to its service for ownerChanged(). A name added to the watch lists
// in the constructor needs a line here too, or its owner changes are ignored.
std::optional<Service> serviceOf(const QString& busName) {
    if (busName == login1) return Service::logind;
    if (busName == gnomeSession) return Service::gnomeSession;
    if (busName == powerManagement) return Service::powerManagement;
    if (busName == screenSaver) return Service::screenSaver;
    if (busName == portal) return Service::portal;
    return std::nullopt;
}

// Where a service takes its locks.
struct Address {
    QString name, path, interface;
};

Address addressOf(Service service) {
    switch (service) {
    case Service::logind:
        return {login1, QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager")};
    case Service::gnomeSession:
        return {gnomeSession, QStringLiteral("/org/gnome/SessionManager"), gnomeSession};
    case Service::powerManagement:
        return {powerManagement, QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                QStringLiteral("org.freedesktop.PowerManagement.Inhibit")};
    case Service::screenSaver:
        return {screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver};
    case Service::portal:
        return {portal, QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.Inhibit")};
    case Service::x11ScreenSaver:
        break;
    }
    return {};
}

// The desktop services in the order the desktop's lock is sought.
int rank(Service s) {
    // A lower rank is preferred. PowerManagement and ScreenSaver share rank 1 because they are
    // used as a pair, so neither counts as an improvement on the other; ownerChanged() has a
    // separate condition for a ScreenSaver that appears late.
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

// The service did not answer in time (our patience, or the bus's): it may answer later.
bool isUnanswered(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
           name == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

Error refusal(uint code) {
    return Error{QStringLiteral("org.freedesktop.portal.Request.Response: the portal's backend refused the "
                                "inhibition (response %1)")
                     .arg(code)};
}

// The portal answers an inhibition with a Response signal on the request's object: 0 when it holds.
class PortalResponseWatch : public QObject {
    Q_OBJECT
  public:
    PortalResponseWatch(std::function<void(uint)> answered) : answered(std::move(answered)) {}
  public slots:
    void Response(uint code, const QVariantMap&) { answered(code); }

  private:
    std::function<void(uint)> answered;
};

// Owned by the inhibitor (a child goes with it) and shared by the requests that need it: the last of them
// lets it go.
template <typename T> std::shared_ptr<T> sharedChild(T* object, QObject* parent) {
    object->setParent(parent);
    return std::shared_ptr<T>(object, [guard = QPointer<QObject>(object)](QObject*) {
        if (guard) guard->deleteLater();
    });
}

} // namespace

// One lock held at one service.
struct PowerInhibitor::Handle {
    // The default matters: the logind reply handler in request() fills in just the fd and relies
    // on it.
    Service service = Service::logind;
    QDBusUnixFileDescriptor fd; // logind: shared, closed with its last copy, which gives the lock back
    uint32_t cookie = 0;        // gnome-session, PowerManagement, ScreenSaver
    QString request;            // the portal's request object
    // Keeps the receiver of the portal's Response signal alive as long as a copy of this handle
    // exists, so a refusal that comes after the reply is still heard.
    std::shared_ptr<QObject> responseWatch;
    bool keepsDisplayOn = false;
};

namespace {
// What a successful Inhibit reply hands out.
template <typename Handle> std::optional<Handle> handleFrom(Service service, const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    const QVariant first = reply.arguments().constFirst();
    Handle h;
    h.service = service;
    switch (service) {
    case Service::logind:
        h.fd = first.value<QDBusUnixFileDescriptor>();
        if (!h.fd.isValid()) return std::nullopt;
        break;
    case Service::portal:
        h.request = first.value<QDBusObjectPath>().path();
        if (h.request.isEmpty()) return std::nullopt;
        break;
    case Service::gnomeSession:
    case Service::powerManagement:
    case Service::screenSaver:
        h.cookie = first.toUInt();
        break;
    case Service::x11ScreenSaver:
        return std::nullopt;
    }
    return h;
}
} // namespace

// One layer of an assertion: the locks it holds and the request that is to replace them.
struct PowerInhibitor::Slot {
    std::vector<Handle> held;
    uint64_t serial = 0;         // the request in flight; 0 when none
    bool portalIdleOnly = false; // the portal refused suspend and idle together
    bool quiet = false;          // the request in flight asks again after no answer: it counts as settled
    bool unanswered = false;     // a service of the request in flight did not answer in time
    int nextRetryMs = 0;         // 0: the first delay
    QPointer<QTimer> retry;      // armed only while a retry waits
    bool settled() const { return serial == 0 || quiet; }
    void disarm() {
        if (retry) retry->deleteLater();
        retry = nullptr;
    }
};

// One caller's wish to stay awake. It stays in the map after release() with live false while its
// locks bridge the gap to another assertion, so code that walks the map has to check live before
// asking for new locks.
struct PowerInhibitor::Assertion {
    bool display = false;
    QString why;
    bool live = true; // false: released, kept only until a replacement holds something
    Slot sleep;
    Slot desktop;
    Slot& slot(Layer layer) { return layer == Layer::sleep ? sleep : desktop; }
    bool any() const { return !sleep.held.empty() || !desktop.held.empty(); }
    // Looks at the desktop layer alone. The logind lock covers idle in display mode as well, but
    // it is not counted as keeping the screen on, so the X fallback can still start beside it.
    bool keepsDisplayOn() const {
        return std::any_of(desktop.held.begin(), desktop.held.end(),
                           [](const Handle& h) { return h.keepsDisplayOn; });
    }
};

// A portal inhibition holds once the portal's Response says so, which may come before or after the reply
// that names its request.
struct PowerInhibitor::PortalRequest {
    uint32_t id = 0;
    uint64_t serial = 0;
    bool display = false;
    std::shared_ptr<QObject> watch;
    std::optional<Handle> handle;
    std::optional<uint> response;
    std::shared_ptr<QTimer> patience; // after the reply, how long the Response is awaited
};

PowerInhibitor::PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus)
    : PowerInhibitor(std::move(systemBus), std::move(sessionBus), Timing{}) {}

PowerInhibitor::PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus, Timing timing)
    : system(std::move(systemBus)), session(std::move(sessionBus)), timing(timing) {
    const auto watch = [this](const QDBusConnection& bus, const QStringList& names) {
        if (!bus.isConnected()) return;
        auto* watcher =
            new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        watcher->setWatchedServices(names);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PowerInhibitor::ownerChanged);
    };
    watch(system, {login1});
    watch(session, {gnomeSession, powerManagement, screenSaver, portal});
    // libdbus tells its own connection that the bus went away with this local signal.
    if (system.isConnected())
        system.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                       QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                       SLOT(systemBusLost()));
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PowerInhibitor::finishReleases);
}

void PowerInhibitor::systemBusLost() {
    // Without the system bus logind can no longer be reached: its locks count as gone with it.
    ownerChanged(login1, QStringLiteral("lost"), QString());
}

void PowerInhibitor::finishReleases() {
    // logind's fd closes at once; the returns to the session services are sent now, and answers still on
    // their way are awaited briefly so what they hand out goes back. Then the process may leave: the
    // services drop whatever a caller that left still held.
    quitting = true;
    for (auto& [id, a] : assertions) {
        giveBack(a.sleep.held);
        giveBack(a.desktop.held);
        a.sleep.disarm();
        a.desktop.disarm();
    }
    assertions.clear();
    // A portal request whose reply is still on its way is closed when the reply comes.
    for (auto& [path, r] : portalRequests)
        if (r.handle) giveBack(std::move(*r.handle));
    portalRequests.clear();
    x11.reset();
    const QDeadlineTimer deadline(timing.quitGraceMs);
    while (isAnswerOutstanding() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(2);
    }
    asking.clear();
    releasing.clear();
}

bool PowerInhibitor::isAnswerOutstanding() {
    std::erase_if(asking, [](const auto& w) { return !w || w->isFinished(); });
    std::erase_if(releasing, [](const QDBusPendingCall& p) { return p.isFinished(); });
    return !asking.empty() || !releasing.empty();
}

// Sends the returns without waiting for their answers; the logind locks go when the handles are
// cleared and their descriptors close.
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
    if (quitting) return id; // the process is leaving: nothing new is taken
    request(id, Layer::sleep);
    request(id, Layer::desktop);
    update();
    return id;
}

void PowerInhibitor::rename(uint32_t id, const QString& why) {
    const auto it = assertions.find(id);
    if (it == assertions.end() || !it->second.live || quitting) return;
    it->second.why = why;
    request(id, Layer::sleep);
    request(id, Layer::desktop);
    update();
}

void PowerInhibitor::release(uint32_t id) {
    const auto it = assertions.find(id);
    if (it == assertions.end() || !it->second.live) return;
    // A reply still on its way is given back when it arrives.
    Assertion& a = it->second;
    a.live = false;
    for (Slot* slot : {&a.sleep, &a.desktop}) {
        slot->serial = 0;
        slot->quiet = false;
        slot->disarm();
    }
    abandonPortalRequests(id, 0);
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
    h.displayLock = a.display && (a.keepsDisplayOn() || (x11 && a.desktop.settled()));
    h.settled = a.sleep.settled() && a.desktop.settled();
    return h;
}

// Released assertions count here too, unlike in holding(), as long as update() keeps their locks
// for a replacement.
bool PowerInhibitor::isHoldingAnything() const {
    if (x11) return true;
    return std::any_of(assertions.begin(), assertions.end(), [](const auto& e) { return e.second.any(); });
}

bool PowerInhibitor::isSettled() const {
    return std::all_of(assertions.begin(), assertions.end(), [](const auto& e) {
        return !e.second.live || (e.second.sleep.settled() && e.second.desktop.settled());
    });
}

void PowerInhibitor::call(QDBusConnection& bus, Service service, const QString& method,
                          const QVariantList& args, std::function<void(const QDBusMessage&)> onReply) {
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
    const Address to = addressOf(service);
    auto msg = QDBusMessage::createMethodCall(to.name, to.path, to.interface, method);
    msg.setArguments(args);
    // logind and the portal are started on demand.
    msg.setAutoStartService(service == Service::logind || service == Service::portal);
    // The call is kept until the service answers, so nothing it hands out is ever lost; the caller hears
    // of it as failed once patience runs out, and a later answer is given back.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, untilAnswered), this);
    if (&bus == &session) {
        std::erase_if(asking, [](const auto& w) { return !w || w->isFinished(); });
        asking.emplace_back(watcher);
    }
    auto* patience = new QTimer(watcher);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, this, [this, service, onReply] {
        onReply(QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                          QStringLiteral("%1 did not answer within %2 ms")
                                              .arg(serviceName(service))
                                              .arg(timing.patienceMs)));
    });
    patience->start(timing.patienceMs);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, patience, service, onReply] {
        watcher->deleteLater();
        if (patience->isActive()) {
            patience->stop();
            onReply(watcher->reply());
        } else {
            lateReply(service, watcher->reply());
        }
    });
}

void PowerInhibitor::lateReply(Service service, const QDBusMessage& reply) {
    // What came too late is given back (logind's fd closes with the reply); the service answers again,
    // so whoever waits to ask it again asks now.
    if (auto h = handleFrom<Handle>(service, reply)) giveBack(std::move(*h));
    if (quitting) return;
    for (auto& [id, a] : assertions) {
        if (!a.live) continue;
        for (Layer layer : {Layer::sleep, Layer::desktop})
            if (a.slot(layer).retry) request(id, layer, true);
    }
    update();
}

// Tells whether a reply still matters. It yields null when the assertion is gone or released, or
// when a newer request has taken over the layer. If a layer was asked with serial 5 and rename()
// then asks with 7, the reply to 5 finds 7 in the slot and its lock is given back.
PowerInhibitor::Slot* PowerInhibitor::wanted(uint32_t id, Layer layer, uint64_t serial) {
    const auto it = assertions.find(id);
    if (it == assertions.end() || !it->second.live) return nullptr;
    Slot& slot = it->second.slot(layer);
    return slot.serial == serial ? &slot : nullptr;
}

void PowerInhibitor::request(uint32_t id, Layer layer, bool quiet) {
    Assertion& a = assertions.at(id);
    Slot& slot = a.slot(layer);
    slot.disarm();
    const uint64_t serial = nextSerial++;
    slot.serial = serial;
    slot.portalIdleOnly = false;
    slot.quiet = quiet;
    slot.unanswered = false;
    if (layer == Layer::sleep) return askLogind(id, serial);
    abandonPortalRequests(id, serial);
    askDesktop(id, serial, Service::gnomeSession, {});
}

void PowerInhibitor::askLogind(uint32_t id, uint64_t serial) {
    const Assertion& a = assertions.at(id);
    const bool display = a.display;
    call(system, Service::logind, QStringLiteral("Inhibit"),
         {display ? QStringLiteral("idle:sleep") : QStringLiteral("sleep"),
          QString::fromLatin1(Identity::appName), a.why, QStringLiteral("block")},
         [this, id, serial, display](const QDBusMessage& reply) {
             std::vector<Handle> got;
             if (auto h = handleFrom<Handle>(Service::logind, reply)) got.push_back(std::move(*h));
             Slot* slot = wanted(id, Layer::sleep, serial);
             if (!slot) return giveBack(got);
             if (isUnanswered(reply)) slot->unanswered = true;
             if (got.empty())
                 emit lockFailed(Service::logind, display, busError(reply));
             else
                 emit lockTaken(Service::logind, display);
             if (!wanted(id, Layer::sleep, serial)) return giveBack(got);
             finish(id, Layer::sleep, std::move(got));
         });
}

void PowerInhibitor::askDesktop(uint32_t id, uint64_t serial, Service candidate, std::vector<Handle> got) {
    if (candidate == Service::portal) return askPortal(id, serial);
    const Assertion& a = assertions.at(id);
    const bool display = a.display;
    const QString app = QString::fromLatin1(Identity::desktopId);
    const QString name = QString::fromLatin1(Identity::appName);
    const QVariantList args =
        candidate == Service::gnomeSession
            ? QVariantList{app, 0u, a.why, display ? (flagSuspend | flagIdle) : flagSuspend}
            : QVariantList{name, a.why};

    call(session, candidate, QStringLiteral("Inhibit"), args,
         [this, id, serial, candidate, display, got](const QDBusMessage& reply) mutable {
             std::optional<Handle> handle = handleFrom<Handle>(candidate, reply);
             if (handle) handle->keepsDisplayOn = display && candidate != Service::powerManagement;
             const auto giveAllBack = [&] {
                 if (handle) got.push_back(std::move(*handle));
                 giveBack(got);
             };
             Slot* slot = wanted(id, Layer::desktop, serial);
             if (!slot) return giveAllBack();
             if (isUnanswered(reply)) slot->unanswered = true;
             if (handle)
                 emit lockTaken(candidate, display);
             else
                 emit lockFailed(candidate, display, busError(reply));
             // A slot connected to the signal may have moved on.
             if (!wanted(id, Layer::desktop, serial)) return giveAllBack();
             switch (candidate) {
             case Service::gnomeSession:
                 if (handle) return finish(id, Layer::desktop, {std::move(*handle)});
                 return askDesktop(id, serial, Service::powerManagement, {});
             case Service::powerManagement:
                 if (!handle) return askDesktop(id, serial, Service::portal, {});
                 if (display) return askDesktop(id, serial, Service::screenSaver, {std::move(*handle)});
                 return finish(id, Layer::desktop, {std::move(*handle)});
             case Service::screenSaver:
             case Service::portal:
             case Service::logind:
             case Service::x11ScreenSaver:
                 if (handle) got.push_back(std::move(*handle));
                 return finish(id, Layer::desktop, std::move(got));
             }
         });
}

void PowerInhibitor::askPortal(uint32_t id, uint64_t serial) {
    const Assertion& a = assertions.at(id);
    const bool display = a.display;
    const uint32_t flags = a.desktop.portalIdleOnly ? flagIdle
                           : display                ? (flagSuspend | flagIdle)
                                                    : flagSuspend;
    const QString token = QStringLiteral("vellmora%1").arg(nextSerial++);
    // Listening before the call, so an answer cannot pass unseen.
    const QString path = portalRequestPath(token);
    PortalRequest& r = portalRequests[path];
    r.id = id;
    r.serial = serial;
    r.display = display;
    r.watch = watchPortalResponse(path);
    call(session, Service::portal, QStringLiteral("Inhibit"),
         {QString(), flags,
          QVariantMap{{QStringLiteral("reason"), a.why}, {QStringLiteral("handle_token"), token}}},
         [this, path](const QDBusMessage& reply) { portalReplied(path, reply); });
}

std::shared_ptr<QObject> PowerInhibitor::watchPortalResponse(const QString& request) {
    auto watch = sharedChild<QObject>(
        new PortalResponseWatch([this, request](uint code) { portalResponse(request, code); }), this);
    session.connect(portal, request, portalRequestInterface, QStringLiteral("Response"), watch.get(),
                    SLOT(Response(uint, QVariantMap)));
    return watch;
}

// Predicts the request's object path by the portal's convention, so the signal can be connected
// before the call. A bus name of ":1.42" with token "vellmora7" ends in "request/1_42/vellmora7":
// the leading colon is removed and dots become underscores.
QString PowerInhibitor::portalRequestPath(const QString& token) const {
    QString sender = session.baseService();
    sender.remove(0, 1).replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
}

void PowerInhibitor::portalReplied(const QString& expected, const QDBusMessage& reply) {
    std::optional<Handle> handle = handleFrom<Handle>(Service::portal, reply);
    auto it = portalRequests.find(expected);
    if (it == portalRequests.end()) { // abandoned on the way: what it holds goes back
        if (handle) giveBack(std::move(*handle));
        return;
    }
    if (!handle) {
        const PortalRequest r = std::move(it->second);
        portalRequests.erase(it);
        return portalFailed(r.id, r.serial, r.display, busError(reply), false, isUnanswered(reply));
    }
    const QString path = handle->request;
    if (path != expected) { // an older portal ignores the token: its answer comes on the object it names
        auto node = portalRequests.extract(it);
        node.key() = path;
        node.mapped().watch = watchPortalResponse(path);
        it = portalRequests.insert(std::move(node)).position;
    }
    PortalRequest& r = it->second;
    handle->responseWatch = r.watch;
    handle->keepsDisplayOn = r.display;
    r.handle = std::move(handle);
    if (r.response) return settlePortal(path);
    // A portal that never says counts as holding once patience runs out: the request stands.
    r.patience = sharedChild(new QTimer, this);
    r.patience->setSingleShot(true);
    connect(r.patience.get(), &QTimer::timeout, this, [this, path] { portalResponse(path, 0); });
    r.patience->start(timing.patienceMs);
}

void PowerInhibitor::portalResponse(const QString& request, uint code) {
    const auto it = portalRequests.find(request);
    if (it == portalRequests.end()) {
        if (code != 0) portalRefused(request, code);
        return;
    }
    if (it->second.response) return;
    it->second.response = code;
    if (it->second.handle) settlePortal(request);
}

void PowerInhibitor::settlePortal(const QString& request) {
    auto node = portalRequests.extract(request);
    PortalRequest& r = node.mapped();
    if (*r.response != 0) // the portal has dropped the request itself
        return portalFailed(r.id, r.serial, r.display, refusal(*r.response), true, false);
    if (!wanted(r.id, Layer::desktop, r.serial)) return giveBack(std::move(*r.handle));
    emit lockTaken(Service::portal, r.display);
    if (!wanted(r.id, Layer::desktop, r.serial)) return giveBack(std::move(*r.handle));
    finish(r.id, Layer::desktop, {std::move(*r.handle)});
}

void PowerInhibitor::portalFailed(uint32_t id, uint64_t serial, bool display, const Error& error,
                                  bool refused, bool unanswered) {
    Slot* slot = wanted(id, Layer::desktop, serial);
    if (!slot) return;
    if (unanswered) slot->unanswered = true;
    emit lockFailed(Service::portal, display, error);
    slot = wanted(id, Layer::desktop, serial);
    if (!slot) return;
    // Some backends keep only the screen on; that is what display mode needs of them.
    if (refused && display && !slot->portalIdleOnly) {
        slot->portalIdleOnly = true;
        return askPortal(id, serial);
    }
    finish(id, Layer::desktop, {});
}

void PowerInhibitor::abandonPortalRequests(uint32_t id, uint64_t keepSerial) {
    // A request whose reply is in goes back at once; one still waiting for it goes back when it comes.
    for (auto it = portalRequests.begin(); it != portalRequests.end();) {
        PortalRequest& r = it->second;
        if (r.id != id || r.serial == keepSerial || !r.handle) {
            ++it;
            continue;
        }
        if (!r.response || *r.response == 0) giveBack(std::move(*r.handle));
        it = portalRequests.erase(it);
    }
}

void PowerInhibitor::portalRefused(const QString& request, uint code) {
    for (auto& [id, a] : assertions) {
        auto& held = a.desktop.held;
        const auto it =
            std::find_if(held.begin(), held.end(), [&](const Handle& h) { return h.request == request; });
        if (it == held.end()) continue;
        held.erase(it); // the portal has dropped the request itself
        if (!a.live) break;
        emit lockFailed(Service::portal, a.display, refusal(code));
        if (a.display && !a.desktop.portalIdleOnly && held.empty() && a.desktop.serial == 0) {
            const uint64_t serial = nextSerial++;
            a.desktop.serial = serial;
            a.desktop.portalIdleOnly = true;
            askPortal(id, serial);
        }
        return update();
    }
}

void PowerInhibitor::finish(uint32_t id, Layer layer, std::vector<Handle> got) {
    Slot& slot = assertions.at(id).slot(layer);
    slot.serial = 0;
    slot.quiet = false;
    // A layer whose new lock failed keeps its old one; otherwise the old one goes only now.
    if (!got.empty()) {
        std::swap(slot.held, got);
        giveBack(got);
    }
    if (std::exchange(slot.unanswered, false))
        scheduleRetry(id, layer);
    else
        slot.nextRetryMs = 0;
    update();
}

void PowerInhibitor::scheduleRetry(uint32_t id, Layer layer) {
    Slot& slot = assertions.at(id).slot(layer);
    const int delay =
        std::min(slot.nextRetryMs > 0 ? slot.nextRetryMs : timing.firstRetryMs, timing.longestRetryMs);
    slot.nextRetryMs = std::min(delay * 2, timing.longestRetryMs);
    slot.disarm();
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    connect(timer, &QTimer::timeout, this, [this, id, layer] {
        const auto it = assertions.find(id);
        if (it == assertions.end() || !it->second.live) return;
        request(id, layer, true);
        update();
    });
    slot.retry = timer;
    timer->start(delay);
}

void PowerInhibitor::giveBack(Handle handle) {
    std::vector<Handle> one;
    one.push_back(std::move(handle));
    giveBack(one);
}

void PowerInhibitor::giveBack(std::vector<Handle>& handles) {
    for (Handle& h : handles) {
        const auto send = [&](const QString& path, const QString& iface, const QString& method,
                              const QVariantList& args) {
            if (!session.isConnected()) return;
            auto msg = QDBusMessage::createMethodCall(addressOf(h.service).name, path, iface, method);
            msg.setArguments(args);
            msg.setAutoStartService(false);
            std::erase_if(releasing, [](const QDBusPendingCall& p) { return p.isFinished(); });
            releasing.push_back(session.asyncCall(msg, releaseTimeoutMs)); // only the quit waits for it
        };
        const Address at = addressOf(h.service);
        switch (h.service) {
        case Service::logind:
        case Service::x11ScreenSaver:
            break; // the fd closes with the last handle
        case Service::gnomeSession:
            send(at.path, at.interface, QStringLiteral("Uninhibit"), {h.cookie});
            break;
        case Service::powerManagement:
        case Service::screenSaver:
            send(at.path, at.interface, QStringLiteral("UnInhibit"), {h.cookie});
            break;
        case Service::portal:
            send(h.request, portalRequestInterface, QStringLiteral("Close"), {});
            break;
        }
    }
    handles.clear();
}

void PowerInhibitor::ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    const auto service = serviceOf(name);
    if (!service || quitting) return;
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
        return a.display && a.desktop.settled() && !a.keepsDisplayOn() && (a.live || a.any());
    });
}

void PowerInhibitor::update() {
    // A released assertion bridges while a replacement waits for its first answers. Once none waits it
    // goes when a replacement holds something, when there is none, or when it would keep the display on
    // for assertions that let the display sleep.
    const auto anyLive = [this](auto pred) {
        return std::any_of(assertions.begin(), assertions.end(),
                           [&](const auto& e) { return e.second.live && pred(e.second); });
    };
    const bool waiting =
        anyLive([](const Assertion& a) { return !a.sleep.settled() || !a.desktop.settled(); });
    const bool liveHolds = anyLive([](const Assertion& a) { return a.any(); });
    const bool liveDisplay = anyLive([](const Assertion& a) { return a.display; });
    const bool live = anyLive([](const Assertion&) { return true; });
    for (auto it = assertions.begin(); it != assertions.end();) {
        Assertion& a = it->second;
        const bool bridges = a.any() && (waiting || (live && !liveHolds && (!a.display || liveDisplay)));
        if (!a.live && !bridges) {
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
