// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The systemd units desktops start applications in: app[-<launcher>]-<id>-<random>.scope,
// app[-<launcher>]-<id>[@<random>].service, with the id escaped as \xNN.
struct AppUnit {
    QString launcher; // empty when the unit names none
    QString applicationId;
    QString unescapedRest; // launcher and id together, unescaped: the id when a launcher left its dashes raw

    // Absent for anything that is not an application unit, or whose id is empty or holds control characters.
    static std::optional<AppUnit> parse(QStringView unitName);
    // The application unit of a /proc/PID/cgroup text: the innermost app unit of its path.
    static std::optional<QString> unitOfCgroup(QByteArrayView cgroupText);
    // Decodes \xNN; an escape that is not two hex digits stays as written. Absent when a NUL results.
    static std::optional<QString> unescape(QStringView text);
};
