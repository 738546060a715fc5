// SPDX-License-Identifier: MIT
#include "Platform/ColourSchemeWatcher.h"

#include "Base/Log.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// KDE's change kinds, as its applications announce them on the bus; 0 is a new colour scheme.
constexpr int paletteChanged = 0;

} // namespace

ColourSchemeWatcher::ColourSchemeWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    QDBusConnection(bus).connect(QString(), QStringLiteral("/KGlobalSettings"),
                                 QStringLiteral("org.kde.KGlobalSettings"), QStringLiteral("notifyChange"),
                                 this, SLOT(kdeSettingsChanged(int, int)));
    // The application object hears a palette change once; every window hears it after.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool ColourSchemeWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        qCDebug(Log::ui, "The application palette changed");
        emit schemeChanged();
    }
    return QObject::eventFilter(watched, event);
}

void ColourSchemeWatcher::kdeSettingsChanged(int kind, int) {
    if (kind != paletteChanged) return;
    qCDebug(Log::ui, "The desktop's colour scheme changed");
    emit schemeChanged();
}
