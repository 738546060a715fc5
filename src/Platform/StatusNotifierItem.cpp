// SPDX-License-Identifier: MIT
#include "Platform/StatusNotifierItem.h"

#include "Platform/BusCaller.h"
#include "Platform/DBusMenu.h"
#include "Platform/Identity.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QtEndian>

// Presents the application's item on D-Bus: the adaptor answers property reads from the item's
// fields and turns a host's calls into the item's signals. publish exports the object and follows
// the watcher's bus name; when that name gets an owner the item registers with it, and once
// accepted it asks whether a host is there to draw it. The setters store a changed value first and
// then emit the adaptor's signal that tells hosts of it. The streaming operators fix the order of
// the fields on the wire.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::Pixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order the writing operator puts them; a change to one of the two needs
// the same change in the other.
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::Pixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

// The icon list inside goes through the Pixmap operator, so a change to that structure changes the
// tooltip's signature too.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::ToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.icon << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::ToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.icon >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

// The D-Bus face of the item: its properties read the item's fields, and a call the session's user may
// make emits the item's signal for it.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QList<StatusNotifierItem::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(QList<StatusNotifierItem::Pixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(QList<StatusNotifierItem::Pixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(StatusNotifierItem::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

  public:
    // As a child of the item, the adaptor is found when the item is exported with ExportAdaptors,
    // and it is deleted with the item, so the raw pointer does not outlive what it points to.
    StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), item(item) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QString::fromLatin1(Identity::desktopId); }
    QString title() const { return QString::fromLatin1(Identity::appName); }
    QString status() const { return StatusNotifierItem::statusText(item->status); }
    QString emptyText() const { return {}; }
    // Hosts ask for these too (LXQt logs every one that is missing).
    QList<StatusNotifierItem::Pixmap> noPixmaps() const { return {}; }
    QString iconName() const { return item->iconName; }
    QString iconThemePath() const { return item->iconThemePath; }
    QList<StatusNotifierItem::Pixmap> iconPixmap() const { return item->icon; }
    StatusNotifierItem::ToolTip toolTip() const { return item->toolTip; }
    // False tells hosts that the item handles Activate itself and is more than a menu to open.
    bool itemIsMenu() const { return false; }
    // "/NO_DBUSMENU" is the agreed value for an item without a menu.
    QDBusObjectPath menu() const {
        return QDBusObjectPath(item->menu ? QString::fromLatin1(DBusMenu::path)
                                          : QStringLiteral("/NO_DBUSMENU"));
    }
    QString label() const { return item->label; }
    QString labelGuide() const { return item->labelGuide; }

  public slots:
    // The slots' names are the method names hosts call on the bus, so they keep the protocol's
    // capitals. A call that allowed() turns down emits nothing.
    void Activate(int x, int y) {
        if (allowed()) emit item->activated(x, y);
    }
    void SecondaryActivate(int x, int y) {
        if (allowed()) emit item->secondaryActivated(x, y);
    }
    void ContextMenu(int x, int y) {
        if (allowed()) emit item->contextMenuRequested(x, y);
    }
    void Scroll(int delta, const QString& orientation) {
        if (!allowed()) return;
        // Only "horizontal", in upper or lower case, gives Qt::Horizontal; any other text, an
        // empty one included, counts as vertical.
        emit item->scrolled(delta, orientation.compare(QLatin1String("horizontal"), Qt::CaseInsensitive) == 0
                                       ? Qt::Horizontal
                                       : Qt::Vertical);
    }

  signals:
    // Qt relays an adaptor's signals to the bus while its object is exported. One emitted before
    // publish reaches no host, but the field already holds the value for a later read.
    void NewTitle();
    void NewIcon();
    void NewIconThemePath(const QString& path);
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

  private:
    // Qt keeps the call's context on the exported object, not on its adaptor.
    bool allowed() {
        return BusCaller::admits(*item, QStringLiteral("Only the session's user may use this item"));
    }

    StatusNotifierItem* item;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection connection, QObject* parent)
    : QObject(parent), bus(std::move(connection)) {
    // Without these registrations Qt D-Bus has no signature for the types and could not send
    // IconPixmap or ToolTip.
    qDBusRegisterMetaType<Pixmap>();
    qDBusRegisterMetaType<QList<Pixmap>>();
    qDBusRegisterMetaType<ToolTip>();
    // Made here and not in publish, because the setters emit through it and may be called before
    // the item is exported.
    adaptor = new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem() {
    // If another object held the path, publish failed and published stayed false, so that object
    // is left exported.
    if (published) bus.unregisterObject(QString::fromLatin1(itemPath));
}

Result<void> StatusNotifierItem::publish() {
    if (published) return {};
    if (!bus.isConnected()) return Error{QStringLiteral("no session bus"), Error::Kind::unavailable};
    if (!bus.registerObject(QString::fromLatin1(itemPath), this, QDBusConnection::ExportAdaptors))
        return Error{QStringLiteral("cannot export the item at %1").arg(QLatin1String(itemPath))};
    // From here on a repeated publish returns early, so the watcher is not created or connected
    // twice. A failure above leaves the flag false, and publish can be tried again.
    published = true;

    // A panel that starts (or restarts) after us gets the item as soon as its watcher is on the bus.
    watcher = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus,
                                      QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A new owner knows nothing of the item, even when it replaces the old one
                // directly. Clearing the flag first also makes the later setRegistered(true) a
                // change, so registrationChanged is emitted again.
                setRegistered(false);
                if (newOwner.isEmpty())
                    setHosting(Hosting::none);
                else
                    registerWithWatcher();
            });
    // A panel may start drawing items after its watcher is up (GNOME's extension, once enabled).
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                    QString::fromLatin1(watcherService), QString::fromLatin1(signal), this,
                    SLOT(hostsChanged()));
    // The service watcher tells only of changes, so one already on the bus has to be looked for.
    // This comes after the connections above, so a watcher that appears in between is not missed.
    auto* daemon = bus.interface();
    if (daemon && daemon->isServiceRegistered(QString::fromLatin1(watcherService)).value())
        registerWithWatcher();
    else
        setHosting(Hosting::none);
    return {};
}

// Serves the coming and the going of a host alike. Another host may remain after one leaves, so
// the watcher is asked for the state instead of deriving it from the signal. Before registration
// there is no need to ask, since registering ends with the same question.
void StatusNotifierItem::hostsChanged() {
    if (registered) askForHost();
}

void StatusNotifierItem::askForHost() {
    auto call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    // The item is both parent and context, so a reply that would arrive after its destruction
    // calls nothing.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        const QDBusMessage answer = reply->reply();
        // A watcher that does not say is taken at its word that it shows items.
        bool hosted = true;
        // Properties.Get wraps its answer in a variant, so the bool is unwrapped in two steps. An
        // error or an empty reply leaves hosted true.
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
            hosted = answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
        // The watcher may have left while the question was under way; a late answer must not
        // overwrite the state set at its departure.
        if (registered) setHosting(hosted ? Hosting::hosted : Hosting::none);
    });
}

// The value is stored before the signal, so a slot that reads hosting() sees the new one. As it
// starts at unknown, the first answer is announced even when it is none.
void StatusNotifierItem::setHosting(Hosting value) {
    if (hostingValue == value) return;
    hostingValue = value;
    emit hostingChanged(value);
}

void StatusNotifierItem::registerWithWatcher() {
    auto call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    // The connection's unique name, of the form :1.42, spares the item a well-known name of its
    // own. A watcher given a name and no path looks for the item at /StatusNotifierItem, so
    // itemPath has to keep that value.
    call << bus.baseService();
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        // A refusal counts as having no panel. registered stays false, so hostsChanged does
        // nothing, and the next attempt comes when the watcher's name changes owner.
        if (reply->isError()) return setHosting(Hosting::none);
        setRegistered(true);
        askForHost();
    });
}

void StatusNotifierItem::setRegistered(bool value) {
    if (registered == value) return;
    registered = value;
    emit registrationChanged(value);
}

// Writes the pixels row after row without padding, four bytes each, so 22 x 22 takes 1936 bytes.
// Big-endian order puts alpha first on any machine: opaque red, 0xFFFF0000, becomes FF FF 00 00. A
// null image gives zero sizes and no bytes.
StatusNotifierItem::Pixmap StatusNotifierItem::pixmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Pixmap result{argb.width(), argb.height(),
                  QByteArray(argb.width() * argb.height() * 4, Qt::Uninitialized)};
    auto* out = reinterpret_cast<uchar*>(result.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x, out += 4)
            qToBigEndian(line[x], out);
    }
    return result;
}

// The words are the protocol's and must not be translated. Active is returned after the switch, so
// every path yields a word, and without a default label the compiler can warn of an enumerator
// left out.
QString StatusNotifierItem::statusText(Status status) {
    switch (status) {
    case Status::Passive:
        return QStringLiteral("Passive");
    case Status::NeedsAttention:
        return QStringLiteral("NeedsAttention");
    case Status::Active:
        break;
    }
    return QStringLiteral("Active");
}

// The comparison is made on converted pixels, so the same picture in another QImage format can
// still count as unchanged. The order of the sizes matters to it.
void StatusNotifierItem::setIcon(const QList<QImage>& sizes) {
    QList<Pixmap> next;
    next.reserve(sizes.size());
    for (const QImage& image : sizes)
        next.append(pixmap(image));
    // Each new icon travels to the panel in full, so an equal one is not sent again.
    if (next == icon) return;
    icon = std::move(next);
    emit adaptor->NewIcon();
}

// Name and pixmaps share the one signal NewIcon; the pixmaps stay stored for hosts that do not
// find the name.
void StatusNotifierItem::setIconName(const QString& name) {
    if (name == iconName) return;
    iconName = name;
    emit adaptor->NewIcon();
}

// Skips the comparison the setters make, since here the fields are the same on purpose.
void StatusNotifierItem::announceIcon() {
    emit adaptor->NewIcon();
}

void StatusNotifierItem::setIconThemePath(const QString& path) {
    if (path == iconThemePath) return;
    iconThemePath = path;
    emit adaptor->NewIconThemePath(path);
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description) {
    // The two empty braces are the tooltip's own icon name and pixmaps, so it carries text alone.
    // Members are filled by position, so this has to follow the order of ToolTip's fields.
    ToolTip next{{}, {}, title, description};
    if (next == toolTip) return;
    toolTip = std::move(next);
    emit adaptor->NewToolTip();
}

void StatusNotifierItem::setLabel(const QString& text, const QString& guide) {
    // A change of either part sends both, as the signal carries the pair.
    if (text == label && guide == labelGuide) return;
    label = text;
    labelGuide = guide;
    emit adaptor->XAyatanaNewLabel(label, labelGuide);
}

void StatusNotifierItem::setStatus(Status value) {
    if (value == status) return;
    status = value;
    emit adaptor->NewStatus(statusText(status));
}

#include "StatusNotifierItem.moc"
