// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The systemd units desktops start applications in: app[-<launcher>]-<id>-<random>.scope,
// app[-<launcher>]-<id>[@<random>].service, with the id escaped as \xNN; and the scopes snap run puts
// a snap's app in: snap.<snap>.<app>-<uuid>.scope (older snapd wrote
// snap.<snap>.<app>.<uuid>.scope).
struct AppUnit {
    QString launcher;      // empty when the unit names none; "snap" for a snap's scope
    QString applicationId; // for a snap, the id of the entry snapd installs for it: <snap>_<app>
    QString unescapedRest; // launcher and id together, unescaped: the id when a launcher left its dashes raw
    QString snapCommand;   // for a snap, its command in /snap/bin: <snap>, or <snap>.<app> for another app

    // Absent for anything that is not an application unit (a snap's hook or service is none), or whose id is
    // empty or holds control characters.
    static std::optional<AppUnit> parse(QStringView unitName);
    // The application unit of a /proc/PID/cgroup text: the innermost app unit of its path.
    static std::optional<QString> unitOfCgroup(QByteArrayView cgroupText);
    // Decodes \xNN; an escape that is not two hex digits stays as written. Absent when a NUL results.
    static std::optional<QString> unescape(QStringView text);
};
