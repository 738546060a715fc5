// SPDX-License-Identifier: MIT
#include "Platform/IconLookup.h"

#include "Platform/XdgBaseDirectories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace IconLookup {

// Checks whether an icon is installed for the desktop and finds the icon tree of a build folder.
// Both functions look at the disk on each call and keep nothing.
bool isInstalled(const QString& name, const QStringList& dataDirs) {
    const QStringList dirs = dataDirs.isEmpty() ? XdgBaseDirectories::dataLocations() : dataDirs;
    for (const QString& dir : dirs) {
        const QDir hicolor(dir + QStringLiteral("/icons/hicolor"));
        if (!hicolor.exists()) continue;
        // The size folders are listed rather than assumed, so one icon in any of them, such as
        // "48x48" or "scalable", is enough.
        for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const char* suffix : {".png", ".svg"})
                if (QFileInfo::exists(
                        hicolor.filePath(size + QStringLiteral("/apps/") + name + QLatin1String(suffix))))
                    return true;
    }
    return false;
}

QString buildTreeThemePath() {
    // The programs live in <build>/src, the drawn icons in <build>/icons.
    const QString candidate = QCoreApplication::applicationDirPath() + QStringLiteral("/../icons");
    // Without a hicolor folder there, the program is not taken to run from a build tree.
    if (!QFileInfo(candidate + QStringLiteral("/hicolor")).isDir()) return {};
    return QFileInfo(candidate).canonicalFilePath();
}

} // namespace IconLookup
