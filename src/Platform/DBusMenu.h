// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class DBusMenuAdaptor;

// A flat menu exported as com.canonical.dbusmenu, the menu panels draw themselves on a right click on
// a status item. Qt keeps its own exporter private, so this is ours. Entries are shown in order;
// clicking one runs it on the main thread.
class DBusMenu : public QObject, public QDBusContext {
    Q_OBJECT
  public:
    struct Entry {
        QString label; // empty with separator set
        bool separator = false;
        bool enabled = true;
        std::function<void()> run;
    };

    // One node of the layout tree, the D-Bus form (ia{sv}av).
    struct Layout {
        int id = 0;
        QVariantMap properties;
        QList<Layout> children;
    };
    struct ItemProperties {
        int id = 0;
        QVariantMap properties;
    };
    // The removed-properties form (ias) of ItemsPropertiesUpdated.
    struct ItemPropertyNames {
        int id = 0;
        QStringList names;
    };
    struct Event {
        int id = 0;
        QString eventId;
        QDBusVariant data;
        uint timestamp = 0;
    };

    static constexpr const char* path = "/MenuBar";

    explicit DBusMenu(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DBusMenu() override;

    // Exports the menu at path, or says why that is not possible.
    Result<void> publish();
    // Replaces the entries; hosts are told when anything they show changed: a new layout revision when
    // entries come, go or change kind, else only the changed labels and states, so a menu on screen
    // keeps its items.
    void setEntries(QList<Entry> entries);
    const QList<Entry>& entries() const { return items; }
    uint revision() const { return layoutRevision; }

    // The layout below parentId, recursionDepth levels deep (-1 for all), with only the named properties
    // (all when none are named). Entry i has id i + 1; the root is 0.
    Layout layout(int parentId, int recursionDepth, const QStringList& propertyNames) const;
    // Runs the entry for a "clicked" event; false for an unknown id.
    bool event(int id, const QString& eventId);

  private:
    friend class DBusMenuAdaptor;
    QVariantMap properties(int id, const QStringList& names) const;

    QDBusConnection bus;
    DBusMenuAdaptor* adaptor = nullptr;
    QList<Entry> items;
    uint layoutRevision = 1;
    bool published = false;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::Layout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::Layout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::ItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::ItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::ItemPropertyNames& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::ItemPropertyNames& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::Event& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::Event& event);

Q_DECLARE_METATYPE(DBusMenu::Layout)
Q_DECLARE_METATYPE(DBusMenu::ItemProperties)
Q_DECLARE_METATYPE(DBusMenu::ItemPropertyNames)
Q_DECLARE_METATYPE(DBusMenu::Event)
