// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/HotkeyRegistering.h"

#include <cstdint>
#include <map>
#include <memory>

class PortalGlobalShortcuts;
class X11KeyGrabber;

// System-wide keyboard shortcuts. Each registration takes a fresh id that is never reused; the key grab
// reports presses by that id and the entry's action runs on the main thread. An X11 session grabs the
// keys itself; elsewhere the desktop portal binds them, and without either no shortcut is available.
class HotkeyCenter : public HotkeyRegistering {
  public:
    struct Entry {
        Shortcut shortcut;
        std::function<void()> action;
        std::optional<uint32_t> reference; // the id the key is grabbed under; none while not grabbed
    };

    // One for the life of the process.
    static HotkeyCenter& shared();

    // The desktop's own shortcuts need no list of ours: its grabs make ours fail as taken.
    HotkeyCenter();
    ~HotkeyCenter() override;
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    Result<void> registerShortcut(const Shortcut& shortcut, const QString& name,
                                  std::function<void()> action) override;
    void unregister(const QString& name) override;
    void suspend() override;
    void resume() override;
    void setOutcomeHandler(OutcomeHandler handler) override { outcomeHandler = std::move(handler); }
    void dispatch(uint32_t id);

    const std::map<uint32_t, Entry>& entries() const { return entryByID; }
    const std::map<QString, uint32_t>& names() const { return idByName; }
    uint32_t nextID() const { return nextFreeID; }
    bool isSuspended() const { return suspended; }

  private:
    struct PortalBinding {
        QString name;    // the registration's, which the portal keeps as the shortcut's id
        QString trigger; // asked of the portal
    };

    void installHandler();
    Result<void> registerWithSystem(const Shortcut& shortcut, uint32_t id, const QString& name);
    void bindPortal();
    QString nameOf(uint32_t id) const;
    void unregisterFromSystem(uint32_t id);
    void hotKeyPressed(uint32_t id);
    void reportPortalOutcomes();
    void reportNoShortcuts();

    std::map<uint32_t, Entry> entryByID;
    std::map<QString, uint32_t> idByName;
    uint32_t nextFreeID = 1;
    std::unique_ptr<X11KeyGrabber> handler;
    std::unique_ptr<PortalGlobalShortcuts> portal;    // only where X11 cannot grab
    std::map<uint32_t, PortalBinding> portalBindings; // what the portal is asked to bind, by id
    bool suspended = false;
    bool reportedNoDisplay = false;
    OutcomeHandler outcomeHandler;
};
