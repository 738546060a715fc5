// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>
#include <QString>

// One chosen application. Its identity is bundleID; equality covers the name too.
struct AppRef {
    QString bundleID;
    QString name;

    bool operator==(const AppRef&) const = default;
};

inline size_t qHash(const AppRef& app, size_t seed = 0) {
    return qHashMulti(seed, app.bundleID, app.name);
}
