// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <map>
#include <set>

struct xcb_connection_t;

// System-wide key grabs on the X11 root window, on the application's own X connection. A grab is
// exclusive: when another client holds the key, the server refuses it. Presses of a grabbed key are
// taken out of the event stream and reported by the caller's id.
class X11KeyGrabber : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

  public:
    // Uses the X connection of the running QGuiApplication; without one, or in a Wayland session, every
    // grab is unavailable.
    X11KeyGrabber();
    // For tests and tools: a connection of one's own. Events must still reach nativeEventFilter.
    X11KeyGrabber(xcb_connection_t* connection, uint32_t rootWindow);
    ~X11KeyGrabber() override;
    X11KeyGrabber(const X11KeyGrabber&) = delete;
    X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

    bool isAvailable() const { return connection != nullptr; }

    // The core X modifiers of Qt's: Meta is Super (Mod4), Alt is Mod1.
    static uint16_t modifiers(Qt::KeyboardModifiers modifiers);

    // keycode is an X keycode, modifiers a core X modifier mask (Shift, Control, Mod1, Mod4 …). Fails
    // inUse when another client holds the key, unavailable without an X connection.
    Result<void> grab(uint32_t id, uint8_t keycode, uint16_t modifiers);
    void ungrab(uint32_t id);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    void pressed(uint32_t id);

  private:
    struct Grab {
        uint8_t keycode;
        uint16_t modifiers;
    };

    X11KeyGrabber(xcb_connection_t* connection, uint32_t rootWindow, bool ownConnection);
    void setUpKeyboardExtension();
    bool grabAllVariants(const Grab& grab);
    void ungrabAllVariants(const Grab& grab);
    void keymapChanged();
    uint16_t findNumLockMask() const;
    bool isKeymapChange(uint8_t responseType, const void* event) const;

    xcb_connection_t* connection = nullptr;
    uint32_t root = 0;
    uint16_t numLockMask = 0;
    uint8_t xkbFirstEvent = 0; // 0: no XKB extension
    bool filterInstalled = false;
    std::map<uint32_t, Grab> grabs;
    std::set<uint8_t> held; // grabbed keys pressed and not yet released: their repeats are ignored
    std::map<uint8_t, uint32_t> releasedAt; // server time of each grabbed key's last release
};
