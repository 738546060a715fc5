// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// Desktop power inhibition, in two layers per assertion:
//  A  logind's Inhibit lock on the system bus ("sleep", or "idle:sleep" for the display);
//  B  the first session service present: gnome-session, then the freedesktop PowerManagement
//     (+ ScreenSaver for the display) pair, then the Inhibit portal.
// Every lock dies with the process: the logind fd closes and the session services drop a caller that left.
class PowerInhibitor {
  public:
    struct Failure {
        int32_t code = 0;       // negative errno-style code for the log
        QStringList errorNames; // the failing D-Bus calls and their error names
    };
    struct Created {
        std::optional<uint32_t> id;
        Failure failure;
    };

    PowerInhibitor(QDBusConnection systemBus, QDBusConnection sessionBus);
    ~PowerInhibitor();
    PowerInhibitor(const PowerInhibitor&) = delete;
    PowerInhibitor& operator=(const PowerInhibitor&) = delete;

    // Takes the locks for a new assertion; succeeds when at least one layer was taken.
    Created create(bool display, const QString& why);
    // Takes new locks under the new reason on every layer held, then lets the old ones go. Layers whose
    // new lock failed keep their old one. Returns the failure, if any.
    std::optional<Failure> rename(uint32_t id, const QString& why);
    void release(uint32_t id);

    bool holds(uint32_t id) const { return assertions.count(id) > 0; }

    // Which session service serves layer B, if any.
    enum class SessionLayer { none, gnomeSession, powerManagement, portal };
    SessionLayer sessionLayer() const;

  private:
    struct Locks;
    std::unique_ptr<Locks> takeLocks(bool display, const QString& why, bool wantLogind, bool wantSession,
                                     Failure& failure);

    QDBusConnection system;
    QDBusConnection session;
    std::map<uint32_t, std::unique_ptr<Locks>> assertions;
    uint32_t nextID = 1;
};
