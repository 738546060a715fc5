// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

class QDBusArgument;
class QDBusServiceWatcher;
class StatusNotifierItemAdaptor;

// The application's item in the panel: an org.kde.StatusNotifierItem at /StatusNotifierItem on the
// session bus, registered with the panel's org.kde.StatusNotifierWatcher whenever one is present.
// It carries the icon, the tooltip and the text beside the icon (the Ayatana label); clicks come back
// through the signals with the pointer's screen coordinates. Its menu, when set, is a DBusMenu at
// DBusMenu::path of the same connection.
// QDBusContext must be a public base: Qt finds it through the meta-object.
class StatusNotifierItem : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    // One icon size: ARGB32, each pixel in network (big-endian) byte order.
    struct Pixmap {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        bool operator==(const Pixmap&) const = default;
    };
    struct ToolTip {
        QString iconName;
        QList<Pixmap> icon;
        QString title;
        QString description;
        bool operator==(const ToolTip&) const = default;
    };
    enum class Status { Passive, Active, NeedsAttention };

    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";

    explicit StatusNotifierItem(QDBusConnection connection = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Exports the item and registers it with the watcher, now or as soon as one appears.
    // Fails when the object cannot be exported (no bus, or the path is taken).
    Result<void> publish();
    // True while a watcher has accepted the item.
    bool isRegistered() const { return registered; }
    // Whether a panel shows the item: a watcher took it and says a host (a panel that draws items)
    // is registered with it. Unknown until the watcher has answered; none without a watcher.
    enum class Hosting { unknown, none, hosted };
    Hosting hosting() const { return hostingValue; }

    void setIcon(const QList<QImage>& sizes);
    // A themed icon hosts prefer over the pixmaps when they find it (empty for the pixmaps alone), and
    // the folder beside the installed themes they look in for it.
    void setIconName(const QString& name);
    void setIconThemePath(const QString& path);
    // Tells hosts to read the icon again although it did not change: one that recolours the themed icon
    // (Plasma) draws it anew in the desktop's new colours.
    void announceIcon();
    // Whether the item names its menu; hosts then show it on a right click.
    void setHasMenu(bool value) { menu = value; }
    void setToolTip(const QString& title, const QString& description = {});
    void setLabel(const QString& label, const QString& guide = {});
    void setStatus(Status status);

    static Pixmap pixmap(const QImage& image);
    static QString statusText(Status status);

  signals:
    // Pointer position on screen in the host's coordinates; hosts may send 0, 0.
    void activated(int x, int y);
    void secondaryActivated(int x, int y);
    void contextMenuRequested(int x, int y);
    void scrolled(int delta, Qt::Orientation orientation);
    // A watcher accepted the item (true) or went away (false).
    void registrationChanged(bool registered);
    void hostingChanged(StatusNotifierItem::Hosting hosting);

  private:
    friend class StatusNotifierItemAdaptor;

    void registerWithWatcher();
    void setRegistered(bool value);
    void askForHost();
    void setHosting(Hosting value);
    Q_SLOT void hostsChanged();

    QDBusConnection bus;
    StatusNotifierItemAdaptor* adaptor = nullptr;
    QDBusServiceWatcher* watcher = nullptr;
    bool published = false;
    bool registered = false;
    Hosting hostingValue = Hosting::unknown;
    QList<Pixmap> icon;
    QString iconName;
    QString iconThemePath;
    bool menu = false;
    ToolTip toolTip;
    QString label;
    QString labelGuide;
    Status status = Status::Active;
};

// The D-Bus forms (iiay) and (sa(iiay)ss).
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::Pixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::Pixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::ToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::ToolTip& toolTip);

Q_DECLARE_METATYPE(StatusNotifierItem::Pixmap)
Q_DECLARE_METATYPE(StatusNotifierItem::ToolTip)
