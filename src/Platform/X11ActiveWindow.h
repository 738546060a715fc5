// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

// The active window of an X11 session, on a connection of its own (so the toolkit's event mask on the
// root window is left alone): _NET_ACTIVE_WINDOW changes and what the window says about its application.
class X11ActiveWindow : public QObject {
    Q_OBJECT
  public:
    struct Hints {
        std::optional<QString> gtkApplicationId;
        std::optional<QString> kdeDesktopFile;
        std::optional<int> pid;
        QString wmInstance;
        QString wmClass;
    };

    // displayName empty: $DISPLAY.
    explicit X11ActiveWindow(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11ActiveWindow() override;

    // Unavailable without an X11 display (Wayland, a console, no DISPLAY).
    Result<void> start();
    // The active window's hints now; absent when there is none.
    std::optional<Hints> activeWindow();

  signals:
    void activeWindowChanged();

  private:
    void onReadable();
    uint32_t atom(const char* name);
    std::optional<QByteArray> property(uint32_t window, uint32_t name, uint32_t type,
                                       uint32_t maxBytes = 4096);

    QByteArray display;
    xcb_connection_t* connection = nullptr;
    uint32_t root = 0;
    uint32_t activeAtom = 0;
    uint32_t utf8Atom = 0;
    uint32_t gtkAtom = 0;
    uint32_t kdeAtom = 0;
    uint32_t pidAtom = 0;
    QSocketNotifier* notifier = nullptr;
};
