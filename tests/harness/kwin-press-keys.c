// SPDX-License-Identifier: MIT
// Test helper: presses keys into KWin Wayland through its fake-input protocol, as a remote-input tool does.
//   kwin-press-keys EVDEV_CODE…   presses the keys in order, then lets them go in reverse
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

// Connects to the compositor, binds its fake-input global and sends the command line's key codes
// as presses, then releases. global() sets this pointer during main()'s first roundtrip; it stays
// null when no usable interface is announced, so main() checks it before sending requests.
static struct org_kde_kwin_fake_input* fake;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    // An offer of version 5 is still bound as 4; an offer of 3 is skipped, since keyboard_key
    // exists only from version 4.
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

// Empty but required: libwayland aborts on an event whose listener entry is null.
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: kwin-press-keys EVDEV_CODE...\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin-press-keys: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!fake) {
        fprintf(stderr, "kwin-press-keys: the compositor offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake, "vellmora tests", "press a global shortcut");
    for (int i = 1; i < argc; ++i)
        org_kde_kwin_fake_input_keyboard_key(fake, (uint32_t)atoi(argv[i]), WL_KEYBOARD_KEY_STATE_PRESSED);
    wl_display_roundtrip(display);
    // For arguments 29 56, the presses go 29, 56 and the releases 56, 29.
    for (int i = argc - 1; i >= 1; --i)
        org_kde_kwin_fake_input_keyboard_key(fake, (uint32_t)atoi(argv[i]), WL_KEYBOARD_KEY_STATE_RELEASED);
    // Disconnecting does not flush queued requests, so without this wait the releases could be
    // lost.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
