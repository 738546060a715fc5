// SPDX-License-Identifier: MIT
#include "Platform/PowerInhibitor.h"

#include "Platform/Identity.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int callTimeoutMs = 1000;

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString gnomeSession = QStringLiteral("org.gnome.SessionManager");
const QString powerManagement = QStringLiteral("org.freedesktop.PowerManagement");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");

// gnome-session and portal flags: 4 suspend, 8 idle.
constexpr uint32_t flagSuspend = 4;
constexpr uint32_t flagIdle = 8;

// Owns a file descriptor; closing it gives the logind lock back.
struct OwnedFd {
    int fd = -1;
    OwnedFd() = default;
    explicit OwnedFd(int f) : fd(f) {}
    OwnedFd(OwnedFd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& o) noexcept {
        if (this != &o) {
            reset();
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~OwnedFd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool valid() const { return fd >= 0; }
};

int32_t codeFor(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name.endsWith(QLatin1String(".NotAuthorized")) || name.endsWith(QLatin1String(".PermissionDenied")))
        return -EACCES;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return -ETIMEDOUT;
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") || name.isEmpty())
        return -ENOTCONN;
    return -EIO;
}

bool hasOwner(const QDBusConnection& bus, const QString& name) {
    if (!bus.isConnected()) return false;
    auto* iface = bus.interface();
    return iface && iface->isServiceRegistered(name).value();
}

} // namespace

struct PowerInhibitor::Locks {
    bool display = false;
    OwnedFd logind;
    SessionLayer layer = SessionLayer::none;
    uint32_t cookie = 0;       // gnome-session or PowerManagement
    uint32_t screenCookie = 0; // ScreenSaver, display mode on the PowerManagement path
    QString portalHandle;
    QDBusConnection* sessionBus = nullptr;

    bool any() const { return logind.valid() || layer != SessionLayer::none; }

    ~Locks() { releaseSession(); }

    void releaseSession() {
        if (!sessionBus || layer == SessionLayer::none) return;
        auto send = [&](const QString& service, const QString& path, const QString& iface,
                        const QString& method, const QVariantList& args) {
            auto msg = QDBusMessage::createMethodCall(service, path, iface, method);
            msg.setArguments(args);
            sessionBus->call(msg, QDBus::Block, callTimeoutMs);
        };
        switch (layer) {
        case SessionLayer::gnomeSession:
            send(gnomeSession, QStringLiteral("/org/gnome/SessionManager"), gnomeSession,
                 QStringLiteral("Uninhibit"), {cookie});
            break;
        case SessionLayer::powerManagement:
            send(powerManagement, QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                 QStringLiteral("org.freedesktop.PowerManagement.Inhibit"), QStringLiteral("UnInhibit"),
                 {cookie});
            if (display)
                send(screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver,
                     QStringLiteral("UnInhibit"), {screenCookie});
            break;
        case SessionLayer::portal:
            send(portal, portalHandle, QStringLiteral("org.freedesktop.portal.Request"),
                 QStringLiteral("Close"), {});
            break;
        case SessionLayer::none:
            break;
        }
        layer = SessionLayer::none;
    }
};

PowerInhibitor::PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus)
    : system(std::move(systemBus)), session(std::move(sessionBus)) {}

PowerInhibitor::~PowerInhibitor() = default;

PowerInhibitor::SessionLayer PowerInhibitor::sessionLayer() const {
    if (hasOwner(session, gnomeSession)) return SessionLayer::gnomeSession;
    if (hasOwner(session, powerManagement)) return SessionLayer::powerManagement;
    if (hasOwner(session, portal)) return SessionLayer::portal;
    return SessionLayer::none;
}

std::unique_ptr<PowerInhibitor::Locks> PowerInhibitor::takeLocks(bool display, const QString& why,
                                                                 bool wantLogind, bool wantSession,
                                                                 Failure& failure) {
    auto locks = std::make_unique<Locks>();
    locks->display = display;
    locks->sessionBus = &session;

    auto call = [&](QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
                    const QString& method, const QVariantList& args) -> std::optional<QDBusMessage> {
        auto msg = QDBusMessage::createMethodCall(service, path, iface, method);
        msg.setArguments(args);
        QDBusMessage reply =
            bus.isConnected()
                ? bus.call(msg, QDBus::Block, callTimeoutMs)
                : QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                            QStringLiteral("not connected"));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) return reply;
        if (failure.code == 0) failure.code = codeFor(reply);
        failure.errorNames << QStringLiteral("%1.%2: %3").arg(iface, method, reply.errorName());
        return std::nullopt;
    };

    if (wantLogind) {
        const QString what = display ? QStringLiteral("idle:sleep") : QStringLiteral("sleep");
        if (auto reply = call(system, login1, QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"),
                              {what, QString::fromLatin1(Identity::appName), why, QStringLiteral("block")})) {
            const auto fd = reply->arguments().constFirst().value<QDBusUnixFileDescriptor>();
            if (fd.isValid()) locks->logind = OwnedFd(::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3));
        }
    }

    if (wantSession) {
        const QString app = QString::fromLatin1(Identity::bundleIdentifier);
        const uint32_t flags = display ? (flagSuspend | flagIdle) : flagSuspend;
        switch (sessionLayer()) {
        case SessionLayer::gnomeSession:
            if (auto r = call(session, gnomeSession, QStringLiteral("/org/gnome/SessionManager"),
                              gnomeSession, QStringLiteral("Inhibit"), {app, 0u, why, flags})) {
                locks->cookie = r->arguments().constFirst().toUInt();
                locks->layer = SessionLayer::gnomeSession;
            }
            break;
        case SessionLayer::powerManagement:
            if (auto r =
                    call(session, powerManagement, QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                         QStringLiteral("org.freedesktop.PowerManagement.Inhibit"), QStringLiteral("Inhibit"),
                         {QString::fromLatin1(Identity::appName), why})) {
                locks->cookie = r->arguments().constFirst().toUInt();
                locks->layer = SessionLayer::powerManagement;
                if (display) {
                    if (auto s = call(session, screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                      screenSaver, QStringLiteral("Inhibit"),
                                      {QString::fromLatin1(Identity::appName), why}))
                        locks->screenCookie = s->arguments().constFirst().toUInt();
                }
            }
            break;
        case SessionLayer::portal:
            if (auto r = call(session, portal, QStringLiteral("/org/freedesktop/portal/desktop"),
                              QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"),
                              {QString(), flags, QVariantMap{{QStringLiteral("reason"), why}}})) {
                locks->portalHandle = r->arguments().constFirst().value<QDBusObjectPath>().path();
                locks->layer = SessionLayer::portal;
            }
            break;
        case SessionLayer::none:
            break;
        }
    }
    return locks;
}

PowerInhibitor::Created PowerInhibitor::create(bool display, const QString& why) {
    Created result;
    auto locks = takeLocks(display, why, true, true, result.failure);
    if (!locks->any()) {
        if (result.failure.code == 0) result.failure.code = -ENOTCONN;
        return result;
    }
    const uint32_t id = nextID++;
    assertions.emplace(id, std::move(locks));
    result.id = id;
    return result;
}

std::optional<PowerInhibitor::Failure> PowerInhibitor::rename(uint32_t id, const QString& why) {
    const auto it = assertions.find(id);
    if (it == assertions.end()) return Failure{-ENOENT, {}};
    Locks& old = *it->second;
    Failure failure;
    auto fresh = takeLocks(old.display, why, old.logind.valid(), old.layer != SessionLayer::none, failure);
    // Keep the old lock of any layer whose new lock could not be taken.
    if (!fresh->logind.valid()) fresh->logind = std::move(old.logind);
    if (fresh->layer == SessionLayer::none && old.layer != SessionLayer::none) {
        std::swap(fresh->layer, old.layer);
        std::swap(fresh->cookie, old.cookie);
        std::swap(fresh->screenCookie, old.screenCookie);
        std::swap(fresh->portalHandle, old.portalHandle);
    }
    it->second = std::move(fresh); // the old locks go now, after the new ones are held
    if (failure.code == 0) return std::nullopt;
    return failure;
}

void PowerInhibitor::release(uint32_t id) {
    assertions.erase(id);
}
