// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QDBusPendingCallWatcher;
class QDBusMessage;
class X11ScreenSaverSuspension;

// Desktop power inhibition, in two layers per assertion:
//  sleep    logind's Inhibit lock on the system bus ("sleep", or "idle:sleep" for the display);
//  desktop  the first session service that takes it: gnome-session, then the freedesktop PowerManagement
//           (+ ScreenSaver for the display) pair, then the Inhibit portal; in display mode, when none of
//           them keeps the screen on, the X screen saver is suspended instead.
// Every call is asynchronous: an assertion exists at once and its locks arrive with the replies. The
// owners of every bus name a lock depends on are watched; a lock lost with its service is taken again
// when the service returns. Every lock dies with the process: the logind fd and the X connection close,
// the session services drop a caller that left.
class PowerInhibitor : public QObject {
    Q_OBJECT
  public:
    enum class Service { logind, gnomeSession, powerManagement, screenSaver, portal, x11ScreenSaver };

    // What one assertion holds now.
    struct Holding {
        bool sleepLock = false;             // logind's
        std::optional<Service> desktopLock; // the session service that holds the desktop's lock
        bool displayLock = false;           // display mode: something keeps the screen on
        bool settled = true;                // no request of it waits for an answer
        bool any() const { return sleepLock || desktopLock || displayLock; }
        bool operator==(const Holding&) const = default;
    };

    PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent = nullptr);
    ~PowerInhibitor() override;

    // Starts taking the locks of a new assertion.
    uint32_t create(bool display, const QString& why);
    // Takes new locks under the new reason, then lets each old one go as its replacement arrives; a
    // layer whose new lock fails keeps its old one.
    void rename(uint32_t id, const QString& why);
    // Gives the assertion back. While another assertion still waits for its locks, what this one holds
    // is kept until the other holds something, so a replacement never leaves the machine unheld.
    void release(uint32_t id);

    bool holds(uint32_t id) const;
    std::optional<Holding> holding(uint32_t id) const;
    // Any lock of any assertion, also one kept for a replacement that waits.
    bool isHoldingAnything() const;
    // No request of a current assertion waits for an answer.
    bool isSettled() const;

    // How the log names a service.
    static QString serviceName(Service service);
    // Calls give up after this long; a hung service then counts as failed.
    static constexpr int callTimeoutMs = 10'000;

  signals:
    // What any assertion holds, or whether it waits, changed.
    void changed();
    // A lock could not be taken; unavailable when its service is not on the bus.
    void lockFailed(PowerInhibitor::Service service, bool display, const Error& error);
    void lockTaken(PowerInhibitor::Service service, bool display);

  private:
    struct Handle;
    struct Slot;
    struct Assertion;
    enum class Layer { sleep, desktop };

    void request(uint32_t id, Layer layer);
    void askDesktop(uint32_t id, uint64_t serial, Service candidate, std::vector<Handle> got);
    void call(QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
              const QString& method, const QVariantList& args, bool autoStart,
              std::function<void(const QDBusMessage&)> onReply);
    Slot* wanted(uint32_t id, Layer layer, uint64_t serial);
    void finish(uint32_t id, Layer layer, std::vector<Handle> got);
    void giveBack(std::vector<Handle>& handles);
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void update();
    bool wantsX11() const;
    void finishReleases();
    void portalRefused(const QString& request, uint code);
    QString portalRequestPath(const QString& token) const;

    QDBusConnection system;
    QDBusConnection session;
    std::map<uint32_t, Assertion> assertions;
    std::vector<QDBusPendingCall> releasing;               // returns still on their way
    std::vector<QPointer<QDBusPendingCallWatcher>> asking; // session-bus lock requests on their way
    std::unique_ptr<X11ScreenSaverSuspension> x11;
    bool x11Failed = false;
    uint32_t nextID = 1;
    uint64_t nextSerial = 1;
    std::set<QString> refusedRequests; // portal requests refused before their reply came
    std::optional<std::vector<std::pair<uint32_t, Holding>>> reported;
};
