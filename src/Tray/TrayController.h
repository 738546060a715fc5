// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PanelPresence.h"
#include "Platform/DBusMenu.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class QWidget;
class StatusNotifierItem;
class PopoverWindow;
class X11TrayManager;

// The panel side of the status item: our StatusNotifierItem (or, where no panel watcher ever shows
// up on X11, a legacy tray icon), the clicks it receives, and the popover window shown under it.
// It knows nothing of the model: what it shows and what a click does are given to it.
class TrayController : public QObject {
    Q_OBJECT
  public:
    explicit TrayController(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~TrayController() override;

    std::function<QWidget*()> popoverContent; // a fresh root view for each show

    void showPopover();
    // Closes the popover if one is shown (its close then runs popoverDidClose).
    void closePopover();
    bool isPopoverShown() const;
    // A popup closes on any click outside it, the panel's item included, just before the item reports
    // that click; such a click meant "close", not "open again".
    bool popoverClosedJustNow() const;
    QWidget* popover() const;

    // The text beside the icon; absent for the icon alone.
    void setTitle(const std::optional<QString>& text);
    // The pictures, and the themed icon hosts that find it prefer (empty for the pictures alone).
    void setIcon(const std::function<QImage(int height, double devicePixelRatio)>& render,
                 const QString& iconName = {});
    // The menu panels show on a right click.
    void setMenu(QList<DBusMenu::Entry> entries);
    const DBusMenu& menu() const { return *itemMenu; }
    void setToolTip(const QString& text);

    StatusNotifierItem& item() { return *notifierItem; }

    // Where the popover opens: the item's last known place (the tray icon's frame, or where it was
    // clicked), else the panel nearest the pointer. A point is a rectangle of one pixel.
    QRect anchor() const;

    // Whether a panel shows the item, and what it does with it.
    const PanelPresence& presence() const { return panelPresence; }

    // How long a panel may take to appear after login before the legacy tray icon is used.
    static constexpr int watcherGraceMs = 5000;

  signals:
    void primaryClicked();
    void secondaryClicked();
    void popoverVisibilityChanged(bool visible);
    void presenceChanged(const PanelPresence& presence);

  private:
    void clicked(bool primary, QRect where, const char* what);
    void popoverDidClose();
    void considerLegacyTrayIcon();
    void updatePresence();

    std::unique_ptr<StatusNotifierItem> notifierItem;
    std::unique_ptr<DBusMenu> itemMenu;
    QSystemTrayIcon* legacy = nullptr;
    X11TrayManager* trayManager = nullptr; // on X11: whether an XEmbed tray is there to hold the icon
    bool graceOver = false;
    PanelPresence panelPresence;
    bool themedIcons = true; // whether a host can find the symbolic icons by name
    QPointer<PopoverWindow> window;
    QRect lastClick;
    QElapsedTimer sinceClose;
    std::function<QImage(int, double)> iconRenderer;
    QString toolTip;
};
