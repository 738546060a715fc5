// SPDX-License-Identifier: MIT
#include "Platform/X11TrayManager.h"

#include "Platform/X11Connection.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// Keeps track of whether the tray selection has an owner and signals when that changes. start
// opens the connection, looks the owner up once and then lets a socket notifier call onReadable,
// which drains the events and calls lookUpOwner again if one concerns the tray. The events serve
// only as hints: owner is set from the server's own answer.
X11TrayManager::X11TrayManager(QByteArray displayName, QObject* parent)
    : QObject(parent), display(std::move(displayName)) {}

X11TrayManager::~X11TrayManager() {
    // The notifier watches the connection's descriptor, so it goes before the disconnect closes
    // that descriptor.
    delete notifier;
    if (connection) xcb_disconnect(connection);
}

Result<void> X11TrayManager::start() {
    if (connection) return {};
    auto opened = X11Connection::open(display);
    if (!opened) return opened.error();
    connection = opened->connection;
    root = opened->root;
    selection = opened->atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(opened->screen));
    managerAtom = opened->atom("MANAGER");
    // MANAGER goes to the root window with the structure mask.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A tray already running makes this emit presenceChanged from inside start, so a receiver
    // connected later has to ask isPresent.
    lookUpOwner();
    notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &X11TrayManager::onReadable);
    return {};
}

void X11TrayManager::lookUpOwner() {
    const uint32_t before = owner;
    owner = 0;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (reply) {
        owner = reply->owner;
        free(reply);
    }
    // Its window's end is the tray's end.
    if (owner) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, owner, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(connection);
    // Only presence is compared: when one tray has replaced another between two look-ups, owner
    // changes but no signal goes out.
    if ((before != 0) != (owner != 0)) emit presenceChanged(owner != 0);
}

void X11TrayManager::onReadable() {
    bool recheck = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        // The top bit marks an event sent by another client, as MANAGER messages are; without the
        // mask they would not match.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == managerAtom && message->data.data32[1] == selection) recheck = true;
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            if (owner && destroyed->window == owner) recheck = true;
        }
        free(event);
    }
    if (recheck) lookUpOwner();
}
