// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QDBusPendingCallWatcher;
class QDBusMessage;
class X11ScreenSaverSuspension;

// Desktop power inhibition, in two layers per assertion:
//  sleep    logind's Inhibit lock on the system bus ("sleep", or "idle:sleep" for the display);
//  desktop  the first session service that takes it: gnome-session, then the freedesktop PowerManagement
//           (+ ScreenSaver for the display) pair, then the Inhibit portal; in display mode, when none of
//           them keeps the screen on, the X screen saver is suspended instead.
// Every call is asynchronous: an assertion exists at once and its locks arrive with the replies. A call
// is kept until its service answers, however late: what a late answer hands out is given back at once
// when nobody wants it any more. A service that does not answer in time counts as failed for now and is
// asked again, with a growing delay, for as long as an assertion wants its lock. The owners of every bus
// name a lock depends on are watched; a lock lost with its service, or with the system bus, is taken
// again when the service returns. Every lock dies with the process: the logind fd and the X connection
// close, the session services drop a caller that left.
class PowerInhibitor : public QObject {
    Q_OBJECT
  public:
    enum class Service { logind, gnomeSession, powerManagement, screenSaver, portal, x11ScreenSaver };

    // What one assertion holds now.
    struct Holding {
        bool sleepLock = false;             // logind's
        std::optional<Service> desktopLock; // the session service that holds the desktop's lock
        bool displayLock = false;           // display mode: something keeps the screen on
        bool settled = true;                // no request of it waits for a first answer
        bool any() const { return sleepLock || desktopLock || displayLock; }
        bool operator==(const Holding&) const = default;
    };

    // How long it waits; tests shorten them.
    struct Timing {
        int patienceMs = 10'000;     // a service that has not answered by then counts as failed for now
        int firstRetryMs = 1'000;    // then it is asked again after this, each time twice as long …
        int longestRetryMs = 60'000; // … up to this
        int quitGraceMs = 500;       // at quit, how long answers still on their way are awaited
    };

    PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus);
    PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus, Timing timing);
    ~PowerInhibitor() override;

    // Starts taking the locks of a new assertion.
    uint32_t create(bool display, const QString& why);
    // Takes new locks under the new reason, then lets each old one go as its replacement arrives; a
    // layer whose new lock fails keeps its old one.
    void rename(uint32_t id, const QString& why);
    // Gives the assertion back. While another assertion still waits for its first answers, what this one
    // holds is kept until the other holds something, so a replacement never leaves the machine unheld;
    // once they are in, a display-mode lock is not kept for assertions that let the display sleep.
    void release(uint32_t id);

    bool holds(uint32_t id) const;
    std::optional<Holding> holding(uint32_t id) const;
    // Any lock of any assertion, also one kept for a replacement that waits.
    bool isHoldingAnything() const;
    // No request of a current assertion waits for a first answer (one that asks again does not count).
    bool isSettled() const;

    // How the log names a service.
    static QString serviceName(Service service);

  signals:
    // What any assertion holds, or whether it waits, changed.
    void changed();
    // A lock could not be taken; unavailable when its service is not on the bus.
    void lockFailed(PowerInhibitor::Service service, bool display, const Error& error);
    void lockTaken(PowerInhibitor::Service service, bool display);

  private slots:
    void systemBusLost();

  private:
    struct Handle;
    struct Slot;
    struct Assertion;
    struct PortalRequest;
    enum class Layer { sleep, desktop };

    void request(uint32_t id, Layer layer, bool quiet = false);
    void askLogind(uint32_t id, uint64_t serial);
    void askDesktop(uint32_t id, uint64_t serial, Service candidate, std::vector<Handle> got);
    void askPortal(uint32_t id, uint64_t serial);
    void call(QDBusConnection& bus, Service service, const QString& method, const QVariantList& args,
              std::function<void(const QDBusMessage&)> onReply);
    void lateReply(Service service, const QDBusMessage& reply);
    Slot* wanted(uint32_t id, Layer layer, uint64_t serial);
    void finish(uint32_t id, Layer layer, std::vector<Handle> got);
    void scheduleRetry(uint32_t id, Layer layer);
    void giveBack(std::vector<Handle>& handles);
    void giveBack(Handle handle);
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void update();
    bool wantsX11() const;
    void finishReleases();
    bool isAnswerOutstanding();
    void portalReplied(const QString& expected, const QDBusMessage& reply);
    void portalResponse(const QString& request, uint code);
    void settlePortal(const QString& request);
    void portalFailed(uint32_t id, uint64_t serial, bool display, const Error& error, bool refused,
                      bool unanswered);
    void portalRefused(const QString& request, uint code);
    void abandonPortalRequests(uint32_t id, uint64_t keepSerial);
    std::shared_ptr<QObject> watchPortalResponse(const QString& request);
    QString portalRequestPath(const QString& token) const;

    QDBusConnection system;
    QDBusConnection session;
    Timing timing;
    std::map<uint32_t, Assertion> assertions;
    std::map<QString, PortalRequest> portalRequests; // by request object, until reply and Response are in
    std::vector<QDBusPendingCall> releasing;         // returns still on their way
    std::vector<QPointer<QDBusPendingCallWatcher>> asking; // session-bus lock requests on their way
    std::unique_ptr<X11ScreenSaverSuspension> x11;
    bool x11Failed = false;
    bool quitting = false;
    uint32_t nextID = 1;
    uint64_t nextSerial = 1;
    std::optional<std::vector<std::pair<uint32_t, Holding>>> reported;
};
