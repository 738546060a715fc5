// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

// The display connectors of /sys/class/drm (card<N>-<type>-<index>, each with a "status" file).
struct DrmConnectors {
    enum class Placement { builtIn, external, ignored };

    // The connector type of a folder name; absent when the name is not card<N>-<type>-<index>.
    static std::optional<QString> connectorType(const QString& folderName);
    // eDP, LVDS, DSI, DPI (and a VM's Virtual) are built in; Writeback and types unknown to the kernel
    // are ignored; the other kernel types are external.
    static Placement placement(const QString& type);
    // A connector that is external and whose status reads "connected".
    static bool hasExternalDisplay(const QString& sysRoot = QStringLiteral("/sys"));
};
