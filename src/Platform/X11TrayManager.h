// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

// Whether an old-style (XEmbed) tray holds the screen's _NET_SYSTEM_TRAY_S<n> selection, watched on a
// connection of our own: a tray that starts announces itself with a MANAGER message on the root window,
// and one that quits destroys the window that owned the selection.
class X11TrayManager : public QObject {
    Q_OBJECT
  public:
    // displayName empty: $DISPLAY.
    explicit X11TrayManager(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11TrayManager() override;

    // Unavailable without an X11 display.
    Result<void> start();
    bool isPresent() const { return owner != 0; }

  signals:
    void presenceChanged(bool present);

  private:
    void onReadable();
    void lookUpOwner();

    QByteArray display;
    xcb_connection_t* connection = nullptr;
    uint32_t root = 0;
    uint32_t selection = 0;
    uint32_t managerAtom = 0;
    uint32_t owner = 0;
    QSocketNotifier* notifier = nullptr;
};
