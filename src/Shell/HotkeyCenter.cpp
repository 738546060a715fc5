// SPDX-License-Identifier: MIT
#include "Shell/HotkeyCenter.h"

#include "Base/Log.h"
#include "Platform/Identity.h"
#include "Platform/PhysicalKeyTable.h"
#include "Platform/PortalGlobalShortcuts.h"
#include "Platform/X11KeyGrabber.h"

#include <QCoreApplication>

// Keeps names mapped to ids and ids to entries, and takes the keys through one of two backends: an
// X11 grab per id, or a portal that is given the whole list of bindings after each change. The
// first registration sets up the backend. A press comes back as an id, or from the portal as a
// name that is looked up first, and runs the entry's action unless the center is suspended.
// Suspending lets the keys go but keeps the entries, so resuming can take them again under the
// same ids.
HotkeyCenter& HotkeyCenter::shared() {
    static HotkeyCenter center;
    return center;
}

HotkeyCenter::HotkeyCenter() = default;

HotkeyCenter::~HotkeyCenter() = default;

Result<void> HotkeyCenter::registerShortcut(const Shortcut& shortcut, const QString& name,
                                            std::function<void()> action) {
    // The old registration of this name goes first, so its key is free for the new one and the
    // name has a single id. When the new registration fails, the name is left without a shortcut.
    unregister(name);
    if (!handler) installHandler();
    // The id is used up even when the registration fails, so ids may have gaps, but a late press
    // cannot reach a different entry.
    const uint32_t id = nextFreeID++;
    std::optional<uint32_t> reference;
    if (!suspended) {
        if (auto registered = registerWithSystem(shortcut, id, name); !registered) return registered;
        reference = id;
    } else if (!portal) {
        // A shortcut recorded while the keys are let go: a key another client holds is refused now, not
        // silently once the keys are taken again. The trial grab is let go at once, so the recorder
        // still gets every key.
        auto trial = registerWithSystem(shortcut, id, name);
        // Only this kind refuses the shortcut here. After another failure, such as no display, the
        // entry is stored without a reference and resume tries it again.
        if (failureKind(trial) == Error::Kind::inUse) return trial;
        if (trial) unregisterFromSystem(id);
    }
    entryByID.insert_or_assign(id, Entry{shortcut, std::move(action), reference});
    idByName[name] = id;
    qCDebug(Log::hotkey, "Registered shortcut %s", qPrintable(shortcut.rawValue()));
    return {};
}

void HotkeyCenter::unregister(const QString& name) {
    const auto found = idByName.find(name);
    if (found == idByName.end()) return;
    const uint32_t id = found->second;
    idByName.erase(found);
    const auto entry = entryByID.find(id);
    if (entry == entryByID.end()) return;
    // An entry stored while suspended, or one that resume could not register, has no reference and
    // so no key to let go.
    if (entry->second.reference) unregisterFromSystem(*entry->second.reference);
    entryByID.erase(entry);
}

void HotkeyCenter::suspend() {
    if (suspended) return;
    suspended = true;
    // With the portal, each pass binds the shortened list again, and the last pass binds an empty
    // one.
    for (auto& [id, entry] : entryByID) {
        if (!entry.reference) continue;
        unregisterFromSystem(*entry.reference);
        entry.reference.reset();
    }
}

void HotkeyCenter::resume() {
    if (!suspended) return;
    suspended = false;
    // The ids stay as they were, so presses still find their entries. An entry whose key was taken
    // meanwhile stays listed without a reference and gets another try at the next resume.
    for (auto& [id, entry] : entryByID)
        entry.reference =
            registerWithSystem(entry.shortcut, id, nameOf(id)) ? std::optional<uint32_t>(id) : std::nullopt;
}

void HotkeyCenter::dispatch(uint32_t id) {
    // Drops a press that was already on its way when the keys were let go.
    if (suspended) return;
    const auto found = entryByID.find(id);
    if (found == entryByID.end()) return;
    // A copy: the action may unregister or replace its own entry.
    const auto action = found->second.action;
    if (action) action();
}

// Runs once, as the handler's presence marks the backend as set up; the handler is kept even where
// it cannot grab. From then on a null portal means that X11 does the grabbing.
void HotkeyCenter::installHandler() {
    handler = std::make_unique<X11KeyGrabber>();
    // Both are owned here, so each is its own connection's context.
    QObject::connect(handler.get(), &X11KeyGrabber::pressed, handler.get(),
                     [this](uint32_t id) { hotKeyPressed(id); });
    // X grabs under Wayland would only see keys meant for X11 windows, so there the portal serves; whether
    // it offers shortcuts comes later, and with it what the desktop made of them.
    if (handler->isAvailable()) return;
    portal = std::make_unique<PortalGlobalShortcuts>(QDBusConnection::sessionBus(),
                                                     QString::fromLatin1(Identity::desktopId));
    QObject::connect(portal.get(), &PortalGlobalShortcuts::shortcutActivated, portal.get(),
                     [this](const QString& name) {
                         // Looked up at the time of the press, so a name that was registered again
                         // leads to its new id.
                         const auto found = idByName.find(name);
                         if (found != idByName.end()) hotKeyPressed(found->second);
                     });
    QObject::connect(portal.get(), &PortalGlobalShortcuts::availabilityChanged, portal.get(), [this] {
        if (portal->availability() == PortalGlobalShortcuts::Availability::notOffered) reportNoShortcuts();
        reportPortalOutcomes();
    });
    QObject::connect(portal.get(), &PortalGlobalShortcuts::boundChanged, portal.get(),
                     [this] { reportPortalOutcomes(); });
}

void HotkeyCenter::reportNoShortcuts() {
    // Failed registrations and the portal's own answer both lead here; the flag keeps it to one
    // log line.
    if (reportedNoDisplay) return;
    reportedNoDisplay = true;
    qCInfo(Log::hotkey, "This desktop offers applications no global shortcuts: no X11 display and no "
                        "shortcuts portal");
}

void HotkeyCenter::reportPortalOutcomes() {
    if (!outcomeHandler || !portal) return;
    for (const auto& [id, binding] : portalBindings) {
        // Left at its default, the outcome means that the desktop has not answered yet. Once it
        // has, a name missing from the bound ones counts as refused.
        Outcome outcome;
        const auto& bound = portal->bound();
        if (portal->availability() == PortalGlobalShortcuts::Availability::notOffered)
            outcome.state = Outcome::State::unavailable;
        else if (const auto found = bound.find(binding.name); found != bound.end())
            outcome = {Outcome::State::bound, found->second};
        else if (portal->hasAnswered())
            outcome.state = Outcome::State::refused;
        outcomeHandler(binding.name, outcome);
    }
}

Result<void> HotkeyCenter::registerWithSystem(const Shortcut& shortcut, uint32_t id, const QString& name) {
    if (portal) {
        const QString trigger = PortalGlobalShortcuts::trigger(shortcut.key, shortcut.modifiers);
        if (trigger.isEmpty()) {
            qCInfo(Log::hotkey, "Shortcut %s has no name the desktop knows", qPrintable(shortcut.rawValue()));
            return Error{QStringLiteral("no name the desktop knows"), Error::Kind::inUse};
        }
        if (portal->availability() == PortalGlobalShortcuts::Availability::notOffered) {
            reportNoShortcuts();
            return Error{QStringLiteral("no shortcuts portal"), Error::Kind::unavailable};
        }
        // Stored before binding, since bindPortal reads the whole map. Success here means only
        // that the portal was asked; what became of it arrives through the outcome handler.
        portalBindings[id] = {name, trigger};
        bindPortal();
        // The desktop answers later; until then the registration waits for it.
        if (outcomeHandler) outcomeHandler(name, Outcome{});
        return {};
    }
    const quint32 keycode = shortcut.key + PhysicalKeyTable::xOffset;
    // X11 keycodes end at 255. Without this check the cast below would wrap, and 260 would grab
    // key 4.
    if (keycode > 255) return Error{QStringLiteral("no X key for it"), Error::Kind::inUse};
    auto grabbed = handler->grab(id, uint8_t(keycode), X11KeyGrabber::modifiers(shortcut.modifiers));
    if (grabbed) return grabbed;
    if (grabbed.error().kind == Error::Kind::unavailable)
        reportNoShortcuts();
    else
        qCInfo(Log::hotkey, "Shortcut %s is taken", qPrintable(shortcut.rawValue()));
    return grabbed;
}

// Hands over the full list rather than a single change, for adding and removing alike: with ids 3
// and 5 stored, dropping 3 binds a list that holds only 5.
void HotkeyCenter::bindPortal() {
    QList<PortalGlobalShortcuts::Binding> bindings;
    for (const auto& [id, binding] : portalBindings)
        bindings.push_back({binding.name, QCoreApplication::translate("HotkeyCenter", "Toggle keep-awake"),
                            binding.trigger});
    portal->bind(bindings);
}

// Searches through all names, because the map leads from name to id; resume needs the way back.
QString HotkeyCenter::nameOf(uint32_t id) const {
    for (const auto& [name, known] : idByName)
        if (known == id) return name;
    return {};
}

// Works from the id alone, because unregister has already dropped the name by the time it calls
// this.
void HotkeyCenter::unregisterFromSystem(uint32_t id) {
    if (portal) {
        portalBindings.erase(id);
        bindPortal();
        return;
    }
    handler->ungrab(id);
}

void HotkeyCenter::hotKeyPressed(uint32_t id) {
    dispatch(id);
}
