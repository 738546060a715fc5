// SPDX-License-Identifier: MIT
// Test helper: lists the windows KWin Wayland announces to Plasma's task manager (its window-management
// protocol, which the task bar's model reads), one line each:
//   PID <tab> SKIP_TASKBAR <tab> SKIP_SWITCHER <tab> APP_ID <tab> TITLE
// The flags are 0 or 1. Events are read generically, so the helper works with any version of the protocol.
#include "plasma-window-management-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

enum { maxWindows = 256 };

struct window {
    struct org_kde_plasma_window* proxy;
    uint32_t pid;
    uint32_t state;
    char appId[256];
    char title[256];
};

static struct org_kde_plasma_window_management* manager;
static struct window windows[maxWindows];
static int count;

static void copy(char* to, const char* from) {
    snprintf(to, 256, "%s", from ? from : "");
    // One line per window, whatever the title holds.
    for (char* c = to; *c; ++c)
        if (*c == '\t' || *c == '\n') *c = ' ';
}

static int windowEvent(const void* implementation, void* target, uint32_t opcode,
                       const struct wl_message* message, union wl_argument* args) {
    (void)implementation, (void)target, (void)opcode;
    struct window* w = wl_proxy_get_user_data((struct wl_proxy*)target);
    if (strcmp(message->name, "pid_changed") == 0) w->pid = args[0].u;
    if (strcmp(message->name, "state_changed") == 0) w->state = args[0].u;
    if (strcmp(message->name, "app_id_changed") == 0) copy(w->appId, args[0].s);
    if (strcmp(message->name, "title_changed") == 0) copy(w->title, args[0].s);
    return 0;
}

static void add(struct org_kde_plasma_window* proxy) {
    if (count == maxWindows) return;
    struct window* w = &windows[count++];
    w->proxy = proxy;
    wl_proxy_add_dispatcher((struct wl_proxy*)proxy, windowEvent, NULL, w);
}

static int managerEvent(const void* implementation, void* target, uint32_t opcode,
                        const struct wl_message* message, union wl_argument* args) {
    (void)implementation, (void)target, (void)opcode;
    // A compositor that knows uuids announces each window both ways; the uuid is the lasting name.
    if (strcmp(message->name, "window_with_uuid") == 0)
        add(org_kde_plasma_window_management_get_window_by_uuid(manager, args[1].s));
    else if (strcmp(message->name, "window") == 0 &&
             wl_proxy_get_version((struct wl_proxy*)manager) <
                 ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION)
        add(org_kde_plasma_window_management_get_window(manager, args[0].u));
    return 0;
}

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_plasma_window_management_interface.name) != 0) return;
    const uint32_t known = (uint32_t)org_kde_plasma_window_management_interface.version;
    manager = wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface,
                               version < known ? version : known);
    wl_proxy_add_dispatcher((struct wl_proxy*)manager, managerEvent, NULL, NULL);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin-list-windows: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "kwin-list-windows: the compositor offers no window management\n");
        return 1;
    }
    // The windows on binding, then each window's state.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    for (int i = 0; i < count; ++i)
        printf("%u\t%d\t%d\t%s\t%s\n", windows[i].pid,
               (windows[i].state & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_SKIPTASKBAR) != 0,
               (windows[i].state & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_SKIPSWITCHER) != 0,
               windows[i].appId, windows[i].title);
    wl_display_disconnect(display);
    return 0;
}
