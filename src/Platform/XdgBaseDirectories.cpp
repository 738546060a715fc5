// SPDX-License-Identifier: MIT
#include "Platform/XdgBaseDirectories.h"

#include <QDir>

namespace {

// Resolves each directory from its environment variable, with a built-in fallback. home() handles
// single directories and list() colon-separated ones; both accept absolute paths only and clean
// them.
QString home(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // An unset or empty variable is not an absolute path either, so it also leads to the fallback.
    if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + fallback;
}

QStringList list(const char* variable, const QStringList& fallback) {
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) dirs << QDir::cleanPath(dir);
    // The fallback applies only when no entry survives: "rel:/opt/share/" gives just "/opt/share".
    return dirs.isEmpty() ? fallback : dirs;
}

} // namespace

namespace XdgBaseDirectories {

QString configHome() {
    return home("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QStringList configDirs() {
    return list("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

QString dataHome() {
    return home("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QStringList dataDirs() {
    return list("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QStringList dataLocations() {
    return QStringList{dataHome()} + dataDirs();
}

} // namespace XdgBaseDirectories
