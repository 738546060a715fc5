// SPDX-License-Identifier: MIT
#include "Platform/X11Struts.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// Works out how much of one monitor is left once the struts of the listed windows are cut away.
// availableArea opens a connection for the one call, reads the window list from the root window
// and then each window's strut, and passes a shrinking rectangle through reduce once per edge.
// internAtom and cardinals each wait for the server's reply and turn a failure into XCB_ATOM_NONE
// or an empty list, so a window that vanishes midway merely counts as having no strut.
uint32_t internAtom(xcb_connection_t* connection, const char* name) {
    // The 1 asks for an existing atom only: a name no client has interned yields XCB_ATOM_NONE,
    // for which cardinals sends no request at all.
    auto cookie = xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const uint32_t value = reply->atom;
    free(reply);
    return value;
}

QList<uint32_t> cardinals(xcb_connection_t* connection, uint32_t window, uint32_t name, uint32_t type,
                          uint32_t count) {
    QList<uint32_t> values;
    if (name == XCB_ATOM_NONE) return values;
    // The length counts 32-bit units, so 12 asks for at most 48 bytes. The reply gives its length
    // in bytes, hence the division by 4 below. A missing property comes back with format 0 and
    // leaves the list empty.
    auto cookie = xcb_get_property(connection, 0, window, name, type, 0, count);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return values;
    if (reply->format == 32) {
        const int n = xcb_get_property_value_length(reply) / 4;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values = QList<uint32_t>(data, data + n);
    }
    free(reply);
    return values;
}

// One strut: the edge it holds, how deep from the root window's edge, and the span along that edge.
struct Strut {
    enum Edge { left, right, top, bottom } edge;
    int depth;
    int from;
    int to;
};

// Depth counts from the root window's edge, not the monitor's. With a root 3840 wide and a right
// strut 40 deep, 3840 - 40 = 3800 lies beyond a monitor spanning 0 to 1919, which stays whole; one
// spanning 1920 to 3839 gets 3799 as its last column. Struts on the same edge don't add up, the
// deepest wins. The min and max keep at least one pixel when a strut is deeper than the area.
QRect reduce(QRect area, const Strut& strut, const QSize& root) {
    if (strut.depth <= 0) return area;
    switch (strut.edge) {
    case Strut::left:
        if (strut.to >= area.top() && strut.from <= area.bottom() && strut.depth > area.left())
            area.setLeft(std::min(strut.depth, area.right()));
        break;
    case Strut::right:
        if (strut.to >= area.top() && strut.from <= area.bottom() &&
            root.width() - strut.depth <= area.right())
            area.setRight(std::max(root.width() - strut.depth - 1, area.left()));
        break;
    case Strut::top:
        if (strut.to >= area.left() && strut.from <= area.right() && strut.depth > area.top())
            area.setTop(std::min(strut.depth, area.bottom()));
        break;
    case Strut::bottom:
        if (strut.to >= area.left() && strut.from <= area.right() &&
            root.height() - strut.depth <= area.bottom())
            area.setBottom(std::max(root.height() - strut.depth - 1, area.top()));
        break;
    }
    return area;
}

} // namespace

std::optional<QRect> X11Struts::availableArea(const QRect& monitor) {
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) return std::nullopt;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.constData(), &screenNumber);
    // A failed xcb_connect still returns an object, which has to be disconnected like a working
    // one.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return std::nullopt;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    const uint32_t root = it.data->root;
    const QSize rootSize(it.data->width_in_pixels, it.data->height_in_pixels);
    const uint32_t clientList = internAtom(connection, "_NET_CLIENT_LIST");
    const uint32_t partial = internAtom(connection, "_NET_WM_STRUT_PARTIAL");
    const uint32_t plain = internAtom(connection, "_NET_WM_STRUT");
    const QList<uint32_t> windows = cardinals(connection, root, clientList, XCB_ATOM_WINDOW, 4096);
    std::optional<QRect> area;
    if (clientList != XCB_ATOM_NONE) {
        QRect free = monitor;
        for (uint32_t window : windows) {
            QList<uint32_t> s = cardinals(connection, window, partial, XCB_ATOM_CARDINAL, 12);
            if (s.size() < 12) {
                // The old form holds its edge along the whole root window.
                const QList<uint32_t> old = cardinals(connection, window, plain, XCB_ATOM_CARDINAL, 4);
                if (old.size() < 4) continue;
                const int w = rootSize.width() - 1, h = rootSize.height() - 1;
                // Put in the order of the partial form: four depths, then a start and an end for
                // each edge. On a 3840 by 1080 root, an old strut of 0, 0, 30, 0 becomes a top
                // strut 30 deep that spans 0 to 3839.
                s = {old[0], old[1],      old[2], old[3],      0, uint32_t(h),
                     0,      uint32_t(h), 0,      uint32_t(w), 0, uint32_t(w)};
            }
            const auto at = [&s](int i) { return static_cast<int>(s[i]); };
            free = reduce(free, {Strut::left, at(0), at(4), at(5)}, rootSize);
            free = reduce(free, {Strut::right, at(1), at(6), at(7)}, rootSize);
            free = reduce(free, {Strut::top, at(2), at(8), at(9)}, rootSize);
            free = reduce(free, {Strut::bottom, at(3), at(10), at(11)}, rootSize);
        }
        area = free;
    }
    xcb_disconnect(connection);
    return area;
}
