// SPDX-License-Identifier: MIT
#include "Platform/X11KeyGrabber.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <array>
#include <cstdlib>
#include <xcb/xcb.h>
// xkb.h names a field "explicit"; rename it for C++.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace {
constexpr uint32_t numLockKeysym = 0xff7f;
constexpr uint16_t coreModifierMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL |
                                      XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                      XCB_MOD_MASK_5;

std::array<uint16_t, 4> lockVariants(uint16_t numLock) {
    return {0, XCB_MOD_MASK_LOCK, numLock, uint16_t(XCB_MOD_MASK_LOCK | numLock)};
}

xcb_connection_t* applicationConnection() {
    // Under Wayland an X connection is XWayland's: its grabs see only keys meant for X clients, so a
    // shortcut would seem registered and stay silent most of the time.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return nullptr;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

uint32_t rootOf(xcb_connection_t* c) {
    return c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root : 0;
}
} // namespace

X11KeyGrabber::X11KeyGrabber() : X11KeyGrabber(applicationConnection(), 0, false) {}

X11KeyGrabber::X11KeyGrabber(xcb_connection_t* c, uint32_t rootWindow) : X11KeyGrabber(c, rootWindow, true) {}

X11KeyGrabber::X11KeyGrabber(xcb_connection_t* c, uint32_t rootWindow, bool ownConnection)
    : connection(c), root(rootWindow ? rootWindow : rootOf(c)) {
    if (!connection) return;
    numLockMask = findNumLockMask();
    if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
        xkb && xkb->present) {
        xkbFirstEvent = xkb->first_event;
        if (ownConnection) setUpKeyboardExtension(); // Qt does this for its own connection
    }
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled = true;
    }
}

void X11KeyGrabber::setUpKeyboardExtension() {
    xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    // An extension client hears of keymap changes only through these.
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t parts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts, nullptr);
    xcb_flush(connection);
}

X11KeyGrabber::~X11KeyGrabber() {
    // Once the application is gone so is its X connection; the server dropped our grabs with it.
    if (!QCoreApplication::instance()) return;
    if (filterInstalled) QCoreApplication::instance()->removeNativeEventFilter(this);
    if (!connection) return;
    for (const auto& [id, g] : grabs)
        ungrabAllVariants(g);
    xcb_flush(connection);
}

uint16_t X11KeyGrabber::modifiers(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

Result<void> X11KeyGrabber::grab(uint32_t id, uint8_t keycode, uint16_t modifiers) {
    if (!connection) return Error{QStringLiteral("no X11 display"), Error::Kind::unavailable};
    ungrab(id);
    const Grab g{keycode, uint16_t(modifiers & coreModifierMask)};
    if (!grabAllVariants(g)) return Error{QStringLiteral("another client holds the key"), Error::Kind::inUse};
    grabs[id] = g;
    return {};
}

void X11KeyGrabber::ungrab(uint32_t id) {
    const auto found = grabs.find(id);
    if (found == grabs.end()) return;
    ungrabAllVariants(found->second);
    xcb_flush(connection);
    held.erase(found->second.keycode);
    releasedAt.erase(found->second.keycode);
    grabs.erase(found);
}

bool X11KeyGrabber::grabAllVariants(const Grab& g) {
    // Lock keys are modifiers to X: without a grab per Caps Lock/Num Lock state the key would only
    // work with both off. A partial grab would make the shortcut flaky, so it is all or nothing.
    std::array<xcb_void_cookie_t, 4> cookies{};
    const auto variants = lockVariants(numLockMask);
    for (size_t i = 0; i < variants.size(); ++i)
        // owner_events false: the press and its release come to the grab on the root window even while a
        // window of ours has the focus, so the key is always seen going up again.
        cookies[i] = xcb_grab_key_checked(connection, 0, root, uint16_t(g.modifiers | variants[i]), g.keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    for (const auto& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            refused = true; // BadAccess: another client holds it; anything else is as good as a refusal
            std::free(error);
        }
    }
    if (refused) ungrabAllVariants(g);
    xcb_flush(connection);
    return !refused;
}

void X11KeyGrabber::ungrabAllVariants(const Grab& g) {
    // Ungrabbing a variant that was never ours is harmless: a client can only release its own grabs.
    for (uint16_t v : lockVariants(numLockMask))
        xcb_ungrab_key(connection, g.keycode, root, uint16_t(g.modifiers | v));
}

uint16_t X11KeyGrabber::findNumLockMask() const {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* keys = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
    xcb_get_modifier_mapping_reply_t* mods =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    uint16_t mask = 0;
    if (keys && mods) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keys);
        const int perKey = keys->keysyms_per_keycode;
        const int total = xcb_get_keyboard_mapping_keysyms_length(keys);
        std::set<xcb_keycode_t> numLockKeys;
        for (int i = 0; i < total; ++i)
            if (syms[i] == numLockKeysym && perKey > 0) numLockKeys.insert(xcb_keycode_t(first + i / perKey));
        const xcb_keycode_t* modKeys = xcb_get_modifier_mapping_keycodes(mods);
        const int perModifier = mods->keycodes_per_modifier;
        for (int m = 0; m < 8 && !mask; ++m)
            for (int k = 0; k < perModifier; ++k)
                if (numLockKeys.count(modKeys[m * perModifier + k])) mask = uint16_t(1u << m);
    }
    std::free(keys);
    std::free(mods);
    return mask;
}

bool X11KeyGrabber::isKeymapChange(uint8_t type, const void* event) const {
    if (type == XCB_MAPPING_NOTIFY) {
        const auto* e = static_cast<const xcb_mapping_notify_event_t*>(event);
        return e->request == XCB_MAPPING_MODIFIER || e->request == XCB_MAPPING_KEYBOARD;
    }
    if (xkbFirstEvent && type == xkbFirstEvent) {
        const uint8_t xkbType = static_cast<const uint8_t*>(event)[1];
        return xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY;
    }
    return false;
}

void X11KeyGrabber::keymapChanged() {
    // The Num Lock modifier may have moved; every grab is taken again under the new mask. A key that
    // another client took meanwhile stays unheld.
    for (const auto& [id, g] : grabs)
        ungrabAllVariants(g);
    numLockMask = findNumLockMask();
    for (auto it = grabs.begin(); it != grabs.end();) {
        if (grabAllVariants(it->second))
            ++it;
        else
            it = grabs.erase(it);
    }
    held.clear();
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!connection || eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & ~0x80;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->root != root || key->event != root) return false;
        const uint16_t state = key->state & coreModifierMask & ~(XCB_MOD_MASK_LOCK | numLockMask);
        if (type == XCB_KEY_RELEASE) {
            if (!held.erase(key->detail)) return false;
            releasedAt[key->detail] = key->time;
            return true;
        }
        for (const auto& [id, g] : grabs) {
            if (g.keycode != key->detail || g.modifiers != state) continue;
            // The server repeats a held key either as presses alone or as release-press pairs that
            // share one time stamp.
            const auto released = releasedAt.find(key->detail);
            const bool repeatPair = released != releasedAt.end() && released->second == key->time;
            if (!held.insert(key->detail).second || repeatPair) return true;
            emit pressed(id); // copied into the call: a receiver may ungrab it
            return true;
        }
        return false;
    }
    if (isKeymapChange(type, message)) keymapChanged(); // Qt still needs it too
    return false;
}
