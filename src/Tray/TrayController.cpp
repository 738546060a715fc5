// SPDX-License-Identifier: MIT
#include "Tray/TrayController.h"

#include "Base/Log.h"
#include "Platform/GraphicalSession.h"
#include "Platform/IconLookup.h"
#include "Platform/Identity.h"
#include "Platform/MemoryRelief.h"
#include "Platform/StatusNotifierItem.h"
#include "Platform/X11TrayManager.h"
#include "Tray/PopoverWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
// The heights we hand the panel; it picks the one that fits.
constexpr int iconHeights[] = {16, 22, 24, 32, 48};
} // namespace

TrayController::TrayController(QDBusConnection bus, QObject* parent)
    : QObject(parent), notifierItem(std::make_unique<StatusNotifierItem>(bus)),
      itemMenu(std::make_unique<DBusMenu>(bus)) {
    StatusNotifierItem* item = notifierItem.get();
    connect(item, &StatusNotifierItem::activated, this,
            [this](int x, int y) { clicked(true, QRect(x, y, 1, 1), "Activate"); });
    connect(item, &StatusNotifierItem::secondaryActivated, this,
            [this](int x, int y) { clicked(false, QRect(x, y, 1, 1), "SecondaryActivate"); });
    connect(item, &StatusNotifierItem::contextMenuRequested, this,
            [this](int x, int y) { clicked(false, QRect(x, y, 1, 1), "ContextMenu"); });
    connect(item, &StatusNotifierItem::hostingChanged, this, [this](StatusNotifierItem::Hosting hosting) {
        if (legacy) legacy->setVisible(hosting != StatusNotifierItem::Hosting::hosted); // one icon only
        // A panel that went away after the grace leaves the tray icon to stand in.
        if (graceOver) considerLegacyTrayIcon();
        updatePresence();
    });
    // Only an X11 desktop can hold the old-style tray icon; its tray may come and go.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* manager = new X11TrayManager(QByteArray(), this);
        if (manager->start()) {
            trayManager = manager;
            connect(manager, &X11TrayManager::presenceChanged, this, &TrayController::updatePresence);
        } else {
            delete manager;
        }
    }
    // Most hosts show an item's menu on a right click and never send ContextMenu.
    const auto menuPublished = itemMenu->publish();
    if (!menuPublished)
        qCWarning(Log::ui, "The item has no menu: %s", qPrintable(menuPublished.error().message));
    notifierItem->setHasMenu(menuPublished.hasValue());
    // Run from the build folder, the themed icons are only in the icon tree drawn there; a build
    // without that tree has none, and a host that prefers the name would then show nothing.
    if (!IconLookup::isInstalled(QString::fromLatin1(Identity::desktopId))) {
        const QString buildTree = IconLookup::buildTreeThemePath();
        notifierItem->setIconThemePath(buildTree);
        themedIcons = !buildTree.isEmpty();
    }
    // Without the item only the tray icon that stands in for it can show.
    if (const auto published = notifierItem->publish(); !published)
        qCWarning(Log::ui, "No status item: %s", qPrintable(published.error().message));
    // Autostart can race the panel: give a watcher time to appear before falling back.
    QTimer::singleShot(watcherGraceMs, this, [this] {
        graceOver = true;
        considerLegacyTrayIcon();
        updatePresence();
    });
    updatePresence();
}

void TrayController::updatePresence() {
    using Host = PanelPresence::Host;
    const auto hosting = notifierItem->hosting();
    PanelPresence next;
    next.isGnome = GraphicalSession::isGnome();
    if (hosting == StatusNotifierItem::Hosting::hosted) {
        next.host = Host::shown;
        // GNOME's AppIndicator extension draws the label, and opens the menu on a click.
        next.showsLabel = next.isGnome;
        next.clickOpensMenu = next.isGnome;
    } else if (hosting == StatusNotifierItem::Hosting::unknown) {
        next.host = Host::unknown;
    } else if (trayManager && trayManager->isPresent()) {
        // The tray icon stands in once the panel has had its time.
        next.host = legacy || graceOver ? Host::shown : Host::unknown;
    } else {
        next.host = Host::none;
    }
    if (next == panelPresence) return;
    panelPresence = next;
    switch (next.host) {
    case Host::shown:
        qCInfo(Log::ui, "The panel shows the status item (%s)",
               hosting == StatusNotifierItem::Hosting::hosted ? "StatusNotifierItem" : "XEmbed tray");
        break;
    case Host::none:
        qCInfo(Log::ui, "No panel shows the status item; waiting for one to appear");
        break;
    case Host::unknown:
        break;
    }
    emit presenceChanged(panelPresence);
}

TrayController::~TrayController() {
    if (window) {
        // Its close is no news while we go.
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

void TrayController::considerLegacyTrayIcon() {
    // Made even while no tray is there: the toolkit embeds it as soon as one starts.
    if (notifierItem->hosting() == StatusNotifierItem::Hosting::hosted || legacy || !trayManager) return;
    legacy = new QSystemTrayIcon(this);
    connect(legacy, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const QRect where =
            legacy->geometry().isValid() ? legacy->geometry() : QRect(QCursor::pos(), QSize(1, 1));
        if (reason == QSystemTrayIcon::Trigger) clicked(true, where, "Trigger");
        // The middle button does what it does on a panel's item; the tray icon has no menu of its own.
        if (reason == QSystemTrayIcon::MiddleClick) clicked(false, where, "MiddleClick");
        if (reason == QSystemTrayIcon::Context) clicked(false, where, "Context");
    });
    if (iconRenderer) setIcon(iconRenderer);
    legacy->setToolTip(toolTip);
    legacy->show();
}

void TrayController::clicked(bool primary, QRect where, const char* what) {
    lastClick = where;
    qCDebug(Log::ui, "Status item click: %s", what);
    if (primary)
        emit primaryClicked();
    else
        emit secondaryClicked();
}

QRect TrayController::anchor() const {
    // The tray icon knows its frame; hosts may send 0, 0, and a menu entry or a second launch sends
    // nothing.
    if (legacy && legacy->isVisible() && legacy->geometry().isValid()) return legacy->geometry();
    if (!lastClick.topLeft().isNull()) return lastClick;
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // No item to open beside: the middle of the screen, where the user looks.
    if (panelPresence.showsNoItem() && screen)
        return QRect(screen->availableGeometry().center(), QSize(1, 1));
    const QPoint point =
        screen ? PopupWindow::panelPoint(pointer, screen->geometry(), PopupWindow::availableArea(*screen))
               : pointer;
    return QRect(point, QSize(1, 1));
}

void TrayController::showPopover() {
    if (!popoverContent || isPopoverShown()) return;
    auto* popup = new PopoverWindow(popoverContent());
    connect(popup, &PopoverWindow::closed, this, &TrayController::popoverDidClose);
    window = popup;
    popup->showAt(anchor());
    popup->activateWindow();
    qCDebug(Log::ui, "Popover shown, window on screen: %d", popup->isVisible() ? 1 : 0);
    emit popoverVisibilityChanged(true);
}

void TrayController::closePopover() {
    if (window) window->close();
}

bool TrayController::isPopoverShown() const {
    return window && window->isVisible();
}

QWidget* TrayController::popover() const {
    return window;
}

bool TrayController::popoverClosedJustNow() const {
    return sinceClose.isValid() && sinceClose.elapsed() < 300;
}

void TrayController::popoverDidClose() {
    qCDebug(Log::ui, "Popover closed");
    window = nullptr;
    sinceClose.start();
    emit popoverVisibilityChanged(false);
    // Hand the freed view tree's memory back to the system a little later.
    QTimer::singleShot(2000, [] { MemoryRelief::afterWindowClosed(); });
}

void TrayController::setTitle(const std::optional<QString>& text) {
    notifierItem->setLabel(text ? QStringLiteral(" ") + *text : QString(),
                           text ? QStringLiteral(" 00:00") : QString());
}

void TrayController::setMenu(QList<DBusMenu::Entry> entries) {
    itemMenu->setEntries(std::move(entries));
}

void TrayController::setIcon(const std::function<QImage(int, double)>& render, const QString& iconName) {
    iconRenderer = render;
    notifierItem->setIconName(themedIcons ? iconName : QString());
    QList<QImage> sizes;
    for (int h : iconHeights)
        sizes << render(h, 1.0);
    notifierItem->setIcon(sizes);
    if (legacy) {
        QIcon icon;
        for (const QImage& image : sizes)
            icon.addPixmap(QPixmap::fromImage(image));
        legacy->setIcon(icon);
    }
}

void TrayController::setToolTip(const QString& text) {
    toolTip = text;
    notifierItem->setToolTip(text);
    if (legacy) legacy->setToolTip(text);
}
