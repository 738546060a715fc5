// SPDX-License-Identifier: MIT
#include "Platform/X11ActiveWindow.h"

#include "Platform/X11Connection.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// Keeps a private xcb connection, watches the root window for changes of the active-window
// property and reads identifying properties from the active window on request. start() connects,
// looks up the atoms and attaches a socket notifier, so it must succeed before activeWindow() can
// return anything. Incoming data triggers onReadable(), which drains xcb's event queue and emits
// activeWindowChanged(). Waiting for a reply can also pull events off the socket, so
// activeWindow() queues an extra onReadable() to pick them up.
X11ActiveWindow::X11ActiveWindow(QByteArray displayName, QObject* parent)
    : QObject(parent), display(std::move(displayName)) {}

X11ActiveWindow::~X11ActiveWindow() {
    // The notifier watches the connection's file descriptor, which xcb_disconnect() closes, so it
    // has to go first.
    delete notifier;
    if (connection) xcb_disconnect(connection);
}

Result<void> X11ActiveWindow::start() {
    if (connection) return {};
    auto opened = X11Connection::open(display);
    if (!opened) return opened.error();
    connection = opened->connection;
    root = opened->root;
    activeAtom = atom("_NET_ACTIVE_WINDOW");
    utf8Atom = atom("UTF8_STRING");
    gtkAtom = atom("_GTK_APPLICATION_ID");
    kdeAtom = atom("_KDE_NET_WM_DESKTOP_FILE");
    pidAtom = atom("_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &X11ActiveWindow::onReadable);
    return {};
}

uint32_t X11ActiveWindow::atom(const char* name) {
    return X11Connection{connection, root}.atom(name);
}

std::optional<QByteArray> X11ActiveWindow::property(uint32_t window, uint32_t name, uint32_t type,
                                                    uint32_t maxBytes) {
    if (name == XCB_ATOM_NONE) return std::nullopt;
    // The protocol counts the length in 32-bit units, so the default 4096 bytes are requested as
    // 1024. A longer value arrives cut off at that limit.
    auto cookie = xcb_get_property(connection, 0, window, name, type, 0, maxBytes / 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<QByteArray> value;
    const int length = xcb_get_property_value_length(reply);
    // A missing property has no type, while one of a different type than requested reports its
    // real type with no data. Both end up as nullopt, as does an empty value.
    if (reply->type != XCB_ATOM_NONE && length > 0)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    free(reply);
    return value;
}

std::optional<X11ActiveWindow::Hints> X11ActiveWindow::activeWindow() {
    if (!connection) return std::nullopt;
    // Events that arrive with the replies below wait in xcb's queue; look at them on the next turn.
    QMetaObject::invokeMethod(this, &X11ActiveWindow::onReadable, Qt::QueuedConnection);
    const auto active = property(root, activeAtom, XCB_ATOM_WINDOW);
    if (!active || active->size() < 4) return std::nullopt;
    uint32_t window = 0;
    memcpy(&window, active->constData(), 4);
    // A property holding window 0 means that no window is active.
    if (window == 0) return std::nullopt;
    Hints hints;
    auto text = [](const std::optional<QByteArray>& bytes) -> std::optional<QString> {
        if (!bytes) return std::nullopt;
        QByteArray b = *bytes;
        // Keeps only the text before the first NUL; a value with nothing before it counts as
        // absent.
        const auto nul = b.indexOf('\0');
        if (nul >= 0) b.truncate(nul);
        if (b.isEmpty()) return std::nullopt;
        return QString::fromUtf8(b);
    };
    hints.gtkApplicationId = text(property(window, gtkAtom, utf8Atom));
    hints.kdeDesktopFile = text(property(window, kdeAtom, utf8Atom));
    if (const auto pid = property(window, pidAtom, XCB_ATOM_CARDINAL); pid && pid->size() >= 4) {
        uint32_t value = 0;
        memcpy(&value, pid->constData(), 4);
        // The property is unsigned but the hint is an int, so zero and values from 0x7fffffff up
        // are dropped.
        if (value > 0 && value < 0x7fffffff) hints.pid = static_cast<int>(value);
    }
    if (const auto wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
        // WM_CLASS holds two NUL-terminated strings: "term\0Term\0" splits into "term", "Term" and
        // an empty tail, giving instance "term" and class "Term". value(1) gives an empty class
        // when the second string is missing.
        const QList<QByteArray> parts = wmClass->split('\0');
        if (!parts.isEmpty()) hints.wmInstance = QString::fromLocal8Bit(parts.value(0));
        hints.wmClass = QString::fromLocal8Bit(parts.value(1));
    }
    return hints;
}

void X11ActiveWindow::onReadable() {
    for (;;) {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit marks events sent by another client; masking it turns 0x9c into 0x1c, so
            // both kinds of PropertyNotify match.
            if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == root && notify->atom == activeAtom) changed = true;
            }
            free(event);
        }
        // xcb_poll_for_event() returns null for an empty queue and for a broken connection alike,
        // so the two are told apart here. A dead socket would otherwise keep waking the notifier.
        if (xcb_connection_has_error(connection)) {
            // The display went away; nothing more will arrive.
            notifier->setEnabled(false);
            return;
        }
        if (!changed) return;
        // A listener's queries may read further events into xcb's queue, where the socket notifier
        // no longer sees them: go round until none is left.
        emit activeWindowChanged();
    }
}
