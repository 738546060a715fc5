// SPDX-License-Identifier: MIT
#include "Settings/AppIconView.h"

#include "Platform/DesktopEntries.h"
#include "Style/Symbol.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>

namespace {

// Finds and paints the icon of the application with a given desktop id. paintEvent asks icon,
// which answers from a cache shared by all views or has lookUp read the desktop entry and pass its
// icon name to themeIcon. A missing entry, or one whose icon can't be found, ends in genericIcon.
QIcon themeIcon(const QString& name) {
    Symbol::prepareIconTheme();
    if (name.isEmpty()) return {};
    if (name.startsWith(QLatin1Char('/'))) return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    // Some entries name the file ("viewer.png"); the theme knows the name without the extension.
    QString bare = name;
    // Each extension is four characters long, hence the chop. The checks run in turn, so
    // "viewer.svg.png" loses both and becomes "viewer".
    for (const char* ext : {".png", ".svg", ".xpm"})
        if (bare.endsWith(QLatin1String(ext))) bare.chop(4);
    QIcon icon = QIcon::fromTheme(bare);
    if (!icon.isNull()) return icon;
    for (const char* ext : {"", ".png", ".svg", ".xpm"}) {
        const QString path = QStringLiteral("/usr/share/pixmaps/") + bare + QLatin1String(ext);
        if (QFileInfo(path).isFile()) return QIcon(path);
    }
    return {};
}

} // namespace

AppIconView::AppIconView(const QString& desktopId, int side, QWidget* parent)
    : QWidget(parent), id(desktopId) {
    setFixedSize(side, side);
    setAccessibleName(QString()); // decoration: the row names the app
}

QIcon AppIconView::icon(const QString& desktopId) {
    // Fallback icons are cached too, so an application installed after its first look-up keeps the
    // generic icon until the process ends.
    static QHash<QString, QIcon> cache;
    const auto it = cache.constFind(desktopId);
    if (it != cache.cend()) return *it;
    const QIcon found = lookUp(desktopId, DesktopEntries::standardDirs());
    cache.insert(desktopId, found);
    return found;
}

QIcon AppIconView::lookUp(const QString& desktopId, const QStringList& applicationDirs) {
    const QString path = DesktopEntries::locate(applicationDirs, desktopId);
    if (!path.isEmpty())
        if (const auto entry = DesktopEntry::read(path))
            if (QIcon found = themeIcon(entry->icon); !found.isNull()) return found;
    return genericIcon();
}

QIcon AppIconView::genericIcon() {
    QIcon generic = themeIcon(QStringLiteral("application-x-executable"));
    // The symbol is used only when neither the theme nor the pixmaps folder has the executable
    // icon.
    return generic.isNull() ? Symbol::icon(QStringLiteral("focus-windows-symbolic")) : generic;
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    icon(id).paint(&painter, rect(), Qt::AlignCenter);
}
