// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>
#include <QString>

// One chosen application. Its identity is desktopId; equality covers the name too.
struct AppRef {
    QString desktopId;
    QString name;

    bool operator==(const AppRef&) const = default;
};

inline size_t qHash(const AppRef& app, size_t seed = 0) {
    return qHashMulti(seed, app.desktopId, app.name);
}
