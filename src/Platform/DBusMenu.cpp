// SPDX-License-Identifier: MIT
#include "Platform/DBusMenu.h"

#include "Platform/BusCaller.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QTimer>

// Serves a flat list of entries to menu hosts over D-Bus. The stream operators convert the menu's
// structures to and from their wire form, and DBusMenuAdaptor checks ids and, for events, the
// caller before handing the calls to DBusMenu. setEntries() compares the new list with the old and
// announces the difference through the adaptor's signals; hosts then fetch layouts and properties,
// and a click travels back through event() to the entry's callback. Ids are positions: 0 is the
// root and entry i has id i + 1.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::Layout& layout) {
    argument.beginStructure();
    argument << layout.id << layout.properties;
    // Each child is wrapped in a variant because a D-Bus signature cannot describe a structure
    // that contains itself. Marshalling the variant calls this operator again for the child.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenu::Layout& child : layout.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::Layout& layout) {
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    // Cleared so that a layout object used before does not keep its earlier children.
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenu::Layout node;
        // The variant holds the child still marshalled, as a QDBusArgument, so this operator is
        // applied to it again, one level down.
        child.variant().value<QDBusArgument>() >> node;
        layout.children.append(node);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::ItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::ItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::ItemPropertyNames& item) {
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::ItemPropertyNames& item) {
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::Event& event) {
    argument.beginStructure();
    // The order of the fields is the wire format, (isvu), and must match the reading operator
    // below.
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::Event& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// The bus face of the menu.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

  public:
    explicit DBusMenuAdaptor(DBusMenu* menu) : QDBusAbstractAdaptor(menu), menu(menu) {}

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

  public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   DBusMenu::Layout& layout) {
        // When the id is unknown, known() has already sent the error reply to a bus caller, so the
        // 0 returned here is not delivered to it.
        if (!known(parentId)) return 0;
        layout = menu->layout(parentId, recursionDepth, propertyNames);
        return menu->layoutRevision;
    }
    QList<DBusMenu::ItemProperties> GetGroupProperties(const QList<int>& ids, const QStringList& names) {
        QList<DBusMenu::ItemProperties> out;
        // Unknown ids are left out of the answer instead of failing the whole request.
        for (int id : ids)
            if (id >= 0 && id <= menu->items.size()) out.append({id, menu->properties(id, names)});
        return out;
    }
    QDBusVariant GetProperty(int id, const QString& name) {
        if (!known(id)) return {};
        return QDBusVariant(menu->properties(id, {name}).value(name));
    }
    void Event(int id, const QString& eventId, const QDBusVariant&, uint) {
        if (allowed()) menu->event(id, eventId);
    }
    QList<int> EventGroup(const QList<DBusMenu::Event>& events) {
        QList<int> errors;
        if (!allowed()) return errors;
        // event() also returns false for disabled entries, separators and events other than
        // clicks, so the range is checked again to report just unknown ids. With three entries, id
        // 4 is reported, but a "hovered" on id 2 is not.
        for (const DBusMenu::Event& e : events)
            if (!menu->event(e.id, e.eventId) && (e.id < 0 || e.id > menu->items.size())) errors.append(e.id);
        return errors;
    }
    // The entries are always current, so a host never needs to fetch again before showing.
    bool AboutToShow(int) { return false; }
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        for (int id : ids)
            if (id < 0 || id > menu->items.size()) idErrors.append(id);
        return {};
    }

  signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemsPropertiesUpdated(const QList<DBusMenu::ItemProperties>& updatedProps,
                                const QList<DBusMenu::ItemPropertyNames>& removedProps);
    void ItemActivationRequested(int id, uint timestamp);

  private:
    // The upper bound is inclusive because ids are one ahead of list positions: three entries have
    // ids 1 to 3, and 0 is the root.
    bool known(int id) {
        if (id >= 0 && id <= menu->items.size()) return true;
        if (menu->calledFromDBus())
            menu->sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(id));
        return false;
    }
    // Qt keeps the call's context on the exported object, not on its adaptor.
    bool allowed() {
        return BusCaller::admits(*menu, QStringLiteral("Only the session's user may use this menu"));
    }

    DBusMenu* menu;
};

DBusMenu::DBusMenu(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus(std::move(connection)) {
    // Qt needs these registrations to work out the D-Bus signatures of the adaptor's slots and
    // signals, so they come before the object can be exported.
    qDBusRegisterMetaType<Layout>();
    qDBusRegisterMetaType<ItemProperties>();
    qDBusRegisterMetaType<QList<ItemProperties>>();
    qDBusRegisterMetaType<ItemPropertyNames>();
    qDBusRegisterMetaType<QList<ItemPropertyNames>>();
    qDBusRegisterMetaType<Event>();
    qDBusRegisterMetaType<QList<Event>>();
    // The menu owns the adaptor as its child, and ExportAdaptors finds it through that relation
    // when publish() registers the menu.
    adaptor = new DBusMenuAdaptor(this);
}

DBusMenu::~DBusMenu() {
    if (published) bus.unregisterObject(QString::fromLatin1(path));
}

Result<void> DBusMenu::publish() {
    if (published) return {};
    if (!bus.isConnected()) return Error{QStringLiteral("no session bus"), Error::Kind::unavailable};
    // The flag makes a second publish() do nothing and has the destructor unregister the path just
    // when this object registered it.
    published = bus.registerObject(QString::fromLatin1(path), this, QDBusConnection::ExportAdaptors);
    if (!published) return Error{QStringLiteral("cannot export the menu at %1").arg(QLatin1String(path))};
    return {};
}

void DBusMenu::setEntries(QList<Entry> entries) {
    // The shape is the number of entries and which positions are separators. While it stays the
    // same, ids keep their meaning and changed properties are enough; otherwise hosts must fetch a
    // new layout.
    bool sameShape = entries.size() == items.size();
    for (qsizetype i = 0; sameShape && i < entries.size(); ++i)
        sameShape = entries[i].separator == items[i].separator;
    // Only ids are collected here, since properties() reads items, which still holds the old
    // entries. A changed label at index 2 is noted as id 3. A changed callback alone is not
    // announced but still takes effect.
    QList<ItemProperties> updated;
    if (sameShape)
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].label != items[i].label || entries[i].enabled != items[i].enabled)
                updated.append(ItemProperties{int(i) + 1, QVariantMap()});
    // This must follow the comparison and precede the signals, so that a host reacting to them is
    // given the new entries.
    items = std::move(entries);
    if (!sameShape) {
        ++layoutRevision;
        // Parent 0 is the root, so the whole menu is declared out of date.
        emit adaptor->LayoutUpdated(layoutRevision, 0);
        return;
    }
    if (updated.isEmpty()) return;
    for (ItemProperties& item : updated)
        item.properties = properties(item.id, {QStringLiteral("label"), QStringLiteral("enabled")});
    // Nothing is listed as removed: an ordinary entry has both label and enabled whatever their
    // values.
    emit adaptor->ItemsPropertiesUpdated(updated, {});
}

// The id must lie within 0 and items.size(); callers check it, as items.at() does not tolerate a
// bad index. Requested names the item lacks are left out.
QVariantMap DBusMenu::properties(int id, const QStringList& names) const {
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        const Entry& e = items.at(id - 1);
        if (e.separator) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            // A lone underscore would be read as a mnemonic marker.
            all.insert(QStringLiteral("label"), QString(e.label).replace(u'_', QStringLiteral("__")));
            all.insert(QStringLiteral("enabled"), e.enabled);
        }
        all.insert(QStringLiteral("visible"), true);
    }
    if (names.isEmpty()) return all;
    QVariantMap picked;
    for (const QString& name : names)
        if (all.contains(name)) picked.insert(name, all.value(name));
    return picked;
}

DBusMenu::Layout DBusMenu::layout(int parentId, int recursionDepth, const QStringList& propertyNames) const {
    Layout node{parentId, properties(parentId, propertyNames), {}};
    // Entries have no submenus, so one level is the whole tree: depth 1, depth 5 and -1 give the
    // same result, and 0 gives the bare node.
    if (parentId != 0 || recursionDepth == 0) return node;
    for (int i = 0; i < items.size(); ++i)
        node.children.append({i + 1, properties(i + 1, propertyNames), {}});
    return node;
}

bool DBusMenu::event(int id, const QString& eventId) {
    if (id < 1 || id > items.size() || eventId != QLatin1String("clicked")) return false;
    // This reference is valid just until the entries are replaced. The timer therefore captures a
    // copy of run, and a setEntries() call before it fires cannot pull the callback away.
    const Entry& e = items.at(id - 1);
    if (e.separator || !e.enabled || !e.run) return false;
    // After the reply: the host closes its menu (and lets go of the pointer) before the entry acts.
    QTimer::singleShot(0, this, [run = e.run] { run(); });
    return true;
}

#include "DBusMenu.moc"
