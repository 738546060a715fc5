// SPDX-License-Identifier: MIT
#pragma once

// What the desktop's panel does with the status item, so the windows can say what the user will see.
struct PanelPresence {
    enum class Host {
        unknown, // not yet known: the panel has not answered
        none,    // no panel shows the item: the launcher, the shortcut and the notifications remain
        shown,
    };
    Host host = Host::unknown;
    // The panel draws the text beside the icon; most show it only in the tooltip.
    bool showsLabel = false;
    // A left click opens the item's menu rather than reaching the item.
    bool clickOpensMenu = false;
    // GNOME Shell, where the AppIndicator extension is what shows the item.
    bool isGnome = false;

    bool showsItem() const { return host == Host::shown; }
    bool showsNoItem() const { return host == Host::none; }
    bool operator==(const PanelPresence&) const = default;
};
