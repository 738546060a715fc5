// SPDX-License-Identifier: MIT
#include "Platform/StatusNotifierItem.h"

#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Tests StatusNotifierItem over a real session bus, with a mock watcher service and a second bus
// connection in the panel's role. The item answers on the process's shared session connection,
// while callFromPanel sends method calls and property reads from the other one and SignalCounter
// catches what the item emits. Both ends live on the test's thread, so a test has to wait through
// test::waitUntil or test::spin, never by blocking. The tests cover registration, property values,
// clicks, refused callers, change signals and whether a host shows the item.
const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// A second client on the session bus, as the panel would be. Calls are asynchronous so the item,
// served by this same thread, can answer them.
QDBusConnection panel() {
    // Opened on first use and shared by later calls. The returned QDBusConnection is a handle, so
    // copies refer to the same connection and keep its unique bus name, which differs from that of
    // sessionBus().
    static QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel"));
    return connection;
}

QDBusMessage callFromPanel(const QString& method, const QList<QVariant>& args,
                           const QString& interface = itemInterface) {
    // Addressed to the unique name of this process's session connection, so the call reaches the
    // item whether or not a watcher runs.
    auto msg = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                              QStringLiteral("/StatusNotifierItem"), interface, method);
    msg.setArguments(args);
    QDBusPendingCall pending = panel().asyncCall(msg, 5000);
    test::waitUntil([&] { return pending.isFinished(); });
    // The wait's result may be ignored: a call still unfinished here yields an InvalidMessage,
    // which matches neither the ReplyMessage nor the ErrorMessage the tests compare with.
    return pending.reply();
}

QVariant itemProperty(const QString& name) {
    const QDBusMessage reply = callFromPanel(QStringLiteral("Get"), {itemInterface, name},
                                             QStringLiteral("org.freedesktop.DBus.Properties"));
    // An error reply becomes an invalid QVariant, which callers can tell from a property that
    // holds false or an empty string as long as they compare the QVariant itself.
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    // Get wraps the value in a D-Bus variant, so it has to be unwrapped once more before its own
    // type can be read.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Structures and arrays arrive as a QDBusArgument still to be decoded, unlike plain strings and
// booleans. T needs a matching operator>>.
template <typename T> T demarshalled(const QVariant& value) {
    T result{};
    value.value<QDBusArgument>() >> result;
    return result;
}

// Asks the watcher rather than the item, so a test sees what was really recorded at the other end.
QStringList registeredItems(const test::MockService& watcher) {
    const auto reply =
        watcher.call(watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {watcherName, QStringLiteral("RegisteredStatusNotifierItems")});
    return reply.value(0).value<QDBusVariant>().variant().toStringList();
}

// The form in which the watcher lists the item: unique bus name followed by object path, for
// example :1.7/StatusNotifierItem.
QString ourItem() {
    return QDBusConnection::sessionBus().baseService() + QStringLiteral("/StatusNotifierItem");
}

QImage filled(int size, QRgb colour) {
    // ARGB32 keeps the colours unmultiplied by alpha, so a half-transparent 0x80112233 stays
    // exactly that; the byte check on the first icon depends on it.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class StatusNotifierItemBusTest : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its bus.
    void SetUp() override { ASSERT_TRUE(test::servicesRunning()); }
    std::unique_ptr<test::MockService> startWatcher() {
        auto watcher = std::make_unique<test::MockService>(
            test::templatePath(QStringLiteral("status_notifier_watcher")), test::Bus::Session, watcherName);
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(watcher->isRunning());
        return watcher;
    }
};

} // namespace

// Counts one signal of the item as the panel receives it.
class SignalCounter : public QObject {
    Q_OBJECT
  public:
    SignalCounter(const QString& signal) {
        // Subscribes on the panel's connection, so only signals that really crossed the bus count.
        // The slot takes the whole message and therefore fits signals with different arguments.
        // Signals sent before construction are not counted.
        panel().connect(QDBusConnection::sessionBus().baseService(), QStringLiteral("/StatusNotifierItem"),
                        itemInterface, signal, this, SLOT(received(QDBusMessage)));
    }
    int count = 0;
    // Overwritten by each signal; empty until the first one arrives.
    QList<QVariant> lastArguments;
  public slots:
    void received(const QDBusMessage& message) {
        ++count;
        lastArguments = message.arguments();
    }
};

TEST_F(StatusNotifierItemBusTest, RegistersWithTheWatcherAndServesItsProperties) {
    auto watcher = startWatcher();
    StatusNotifierItem item;
    item.setIcon(
        {filled(16, qRgba(0x11, 0x22, 0x33, 0x80)), filled(22, qRgba(0, 0, 0xff, 0xff)), filled(32, 0)});
    item.setToolTip(QStringLiteral("Keeping awake, 1 hour, 30 minutes left (Manual)"));
    item.setLabel(QStringLiteral("1:30"), QStringLiteral("0:00"));
    ASSERT_TRUE(item.publish());
    // publish() returning success does not yet mean registered; the watcher's part completes while
    // events are processed.
    ASSERT_TRUE(test::waitUntil([&] { return item.isRegistered(); }));

    EXPECT_EQ(registeredItems(*watcher), QStringList{ourItem()});
    const auto callers = watcher->call(watcherPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                       QStringLiteral("RegisteredCallers"));
    // Comparing with a one-element list also rules out a registration from a second connection.
    EXPECT_EQ(callers.value(0).toStringList(), QStringList{QDBusConnection::sessionBus().baseService()});

    qDBusRegisterMetaType<StatusNotifierItem::Pixmap>();
    qDBusRegisterMetaType<QList<StatusNotifierItem::Pixmap>>();
    qDBusRegisterMetaType<StatusNotifierItem::ToolTip>();
    EXPECT_EQ(itemProperty(QStringLiteral("Title")).toString(), QStringLiteral("Vellmora"));
    EXPECT_EQ(itemProperty(QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(itemProperty(QStringLiteral("Id")).toString(), QStringLiteral("org.vellmora.Vellmora"));
    EXPECT_EQ(itemProperty(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // Compared as a QVariant because toBool() would also give false for a property that could not
    // be read.
    EXPECT_EQ(itemProperty(QStringLiteral("ItemIsMenu")), QVariant(false));
    EXPECT_EQ(itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
              QStringLiteral("/NO_DBUSMENU"));
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("1:30"));
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabelGuide")).toString(), QStringLiteral("0:00"));

    const auto toolTip = demarshalled<StatusNotifierItem::ToolTip>(itemProperty(QStringLiteral("ToolTip")));
    EXPECT_EQ(toolTip.title, QStringLiteral("Keeping awake, 1 hour, 30 minutes left (Manual)"));
    EXPECT_TRUE(toolTip.description.isEmpty());

    const auto icon =
        demarshalled<QList<StatusNotifierItem::Pixmap>>(itemProperty(QStringLiteral("IconPixmap")));
    // Fatal, since the loop below indexes three entries.
    ASSERT_EQ(icon.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const int size = QList<int>{16, 22, 32}.at(i);
        EXPECT_EQ(icon.at(i).width, size);
        EXPECT_EQ(icon.at(i).height, size);
        // Four bytes per pixel without row padding: 1024, 1936 and 4096 bytes for the three sizes.
        EXPECT_EQ(icon.at(i).bytes.size(), size * size * 4);
    }
    // Alpha, red, green, blue: each pixel in network byte order.
    EXPECT_EQ(icon.at(0).bytes.left(4), QByteArray::fromHex("80112233"));
    // Opaque blue reads ff 00 00 ff in either byte order, so the order is settled by the check
    // above; this one shows that the second size carries its own pixels.
    EXPECT_EQ(icon.at(1).bytes.left(4), QByteArray::fromHex("ff0000ff"));
}

TEST_F(StatusNotifierItemBusTest, ClicksReachTheSignalsWithTheirCoordinates) {
    StatusNotifierItem item;
    // No watcher is started: the item answers calls as soon as it is exported.
    ASSERT_TRUE(item.publish());
    // One list for all four signals, so the final comparison checks their order as well as their
    // values.
    QList<QString> calls;
    QObject::connect(&item, &StatusNotifierItem::activated, &item,
                     [&](int x, int y) { calls << QStringLiteral("activate %1 %2").arg(x).arg(y); });
    QObject::connect(&item, &StatusNotifierItem::secondaryActivated, &item,
                     [&](int x, int y) { calls << QStringLiteral("secondary %1 %2").arg(x).arg(y); });
    QObject::connect(&item, &StatusNotifierItem::contextMenuRequested, &item,
                     [&](int x, int y) { calls << QStringLiteral("context %1 %2").arg(x).arg(y); });
    QObject::connect(&item, &StatusNotifierItem::scrolled, &item, [&](int delta, Qt::Orientation o) {
        calls << QStringLiteral("scroll %1 %2").arg(delta).arg(o == Qt::Horizontal ? "h" : "v");
    });

    // The two coordinates differ in each call, so swapped arguments would show; the later calls
    // add negative values.
    EXPECT_EQ(callFromPanel(QStringLiteral("Activate"), {120, 8}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callFromPanel(QStringLiteral("ContextMenu"), {1270, 24}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callFromPanel(QStringLiteral("SecondaryActivate"), {-5, 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callFromPanel(QStringLiteral("Scroll"), {-3, QStringLiteral("Horizontal")}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(calls, (QList<QString>{"activate 120 8", "context 1270 24", "secondary -5 0", "scroll -3 h"}));

    // Arguments of the wrong type reach nobody.
    EXPECT_EQ(callFromPanel(QStringLiteral("Activate"), {QStringLiteral("1"), QStringLiteral("2")}).type(),
              QDBusMessage::ErrorMessage);
    // Still the four entries from before, so the rejected call emitted nothing.
    EXPECT_EQ(calls.size(), 4);
}

TEST_F(StatusNotifierItemBusTest, ClicksFromAnotherUserAreRefused) {
    // Calling as another user needs root, as CI runs; elsewhere this fails rather than pass unseen.
    ASSERT_EQ(::getuid(), 0u) << "calling as another user needs root";
    StatusNotifierItem item;
    ASSERT_TRUE(item.publish());
    int activations = 0;
    QObject::connect(&item, &StatusNotifierItem::activated, &item, [&] { ++activations; });
    // Let the other user reach the private bus's socket.
    const QString socketDir =
        QFileInfo(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").section(u'=', 1).section(u',', 0, 0))
            .absolutePath();
    // Kept to be restored after the call. The directory comes from the bus address:
    // unix:path=/tmp/d/bus,guid=1 is cut after the first equals sign and at the comma, leaving
    // /tmp/d/bus, whose parent is /tmp/d.
    const auto permissions = QFile::permissions(socketDir);
    ASSERT_TRUE(QFile::setPermissions(socketDir, permissions | QFile::ExeOther));
    QProcess gdbus;
    // setpriv switches user and group and drops supplementary groups before it runs gdbus, so the
    // bus sees the call coming from uid 65534.
    gdbus.start(QStringLiteral("/usr/bin/setpriv"),
                {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "/usr/bin/gdbus", "call",
                 "--session", "--dest", QDBusConnection::sessionBus().baseService(), "--object-path",
                 "/StatusNotifierItem", "--method", "org.kde.StatusNotifierItem.Activate", "1", "2"});
    // Waits by polling, not with waitForFinished(): this thread must stay free to answer the very
    // call gdbus is waiting on.
    test::waitUntil([&] { return gdbus.state() == QProcess::NotRunning; }, 10000);
    QFile::setPermissions(socketDir, permissions);
    EXPECT_NE(gdbus.exitCode(), 0);
    // A non-zero exit alone could also mean that gdbus never reached the bus; the error name shows
    // that the call was refused.
    EXPECT_TRUE(gdbus.readAllStandardError().contains("AccessDenied"));
    EXPECT_EQ(activations, 0);
}

TEST_F(StatusNotifierItemBusTest, SignalsOnlyRealChanges) {
    StatusNotifierItem item;
    ASSERT_TRUE(item.publish());
    SignalCounter labels(QStringLiteral("XAyatanaNewLabel"));
    SignalCounter icons(QStringLiteral("NewIcon"));
    SignalCounter toolTips(QStringLiteral("NewToolTip"));
    SignalCounter statuses(QStringLiteral("NewStatus"));

    item.setLabel(QStringLiteral("29m"), QStringLiteral("00m"));
    item.setIcon({filled(16, qRgb(1, 2, 3))});
    item.setToolTip(QStringLiteral("Not keeping awake"));
    item.setStatus(StatusNotifierItem::Status::Passive);
    ASSERT_TRUE(
        test::waitUntil([&] { return labels.count && icons.count && toolTips.count && statuses.count; }));
    EXPECT_EQ(labels.lastArguments, (QList<QVariant>{QStringLiteral("29m"), QStringLiteral("00m")}));
    EXPECT_EQ(statuses.lastArguments, QList<QVariant>{QStringLiteral("Passive")});

    // The same values again: nothing travels.
    item.setLabel(QStringLiteral("29m"), QStringLiteral("00m"));
    // filled() builds a new image each time, so staying silent here requires comparing pixels, not
    // image identity.
    item.setIcon({filled(16, qRgb(1, 2, 3))});
    item.setToolTip(QStringLiteral("Not keeping awake"));
    item.setStatus(StatusNotifierItem::Status::Passive);
    // A marker that arrives after anything the calls above might have sent.
    item.setLabel(QString(), QString());
    ASSERT_TRUE(test::waitUntil([&] { return labels.count == 2; }));
    // A repeated label signal could itself have brought the count to 2 before the marker arrived.
    // The extra time lets a third one show up in the check below.
    test::spin(50);
    EXPECT_EQ(labels.count, 2);
    EXPECT_EQ(labels.lastArguments, (QList<QVariant>{QString(), QString()}));
    EXPECT_EQ(icons.count, 1);
    EXPECT_EQ(toolTips.count, 1);
    EXPECT_EQ(statuses.count, 1);

    // Differs from the previous icon by one step of blue, which must be enough to count as a
    // change.
    item.setIcon({filled(16, qRgb(1, 2, 4))});
    EXPECT_TRUE(test::waitUntil([&] { return icons.count == 2; }));
}

TEST_F(StatusNotifierItemBusTest, RegistersWhenAWatcherAppearsLaterAndAgainAfterItRestarts) {
    StatusNotifierItem item;
    QList<bool> changes;
    QObject::connect(&item, &StatusNotifierItem::registrationChanged, &item,
                     [&](bool registered) { changes << registered; });
    ASSERT_TRUE(item.publish());
    test::spin(100);
    EXPECT_FALSE(item.isRegistered());

    auto watcher = startWatcher();
    ASSERT_TRUE(test::waitUntil([&] { return item.isRegistered(); }));
    EXPECT_EQ(registeredItems(*watcher), QStringList{ourItem()});

    watcher->stop();
    ASSERT_TRUE(test::waitUntil([&] { return !item.isRegistered(); }));
    // The new mock is built before the old one is destroyed, which works because stop() has
    // already ended the old service.
    watcher = startWatcher();
    ASSERT_TRUE(test::waitUntil([&] { return item.isRegistered(); }));
    EXPECT_EQ(registeredItems(*watcher), QStringList{ourItem()});
    // The initial unregistered state is not reported; only the three transitions are.
    EXPECT_EQ(changes, (QList<bool>{true, false, true}));
}

// Both items use the process's one session connection and the same object path, so the second
// export collides with the first.
TEST_F(StatusNotifierItemBusTest, OnlyOneItemPerConnection) {
    StatusNotifierItem first;
    StatusNotifierItem second;
    EXPECT_TRUE(first.publish());
    const auto refused = second.publish();
    // Fatal, because error() may only be read when publish() has failed.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "cannot export the item at /StatusNotifierItem");
}

// What the panel does with the item: nothing without a watcher, nothing while the watcher has no host
// (a panel that draws items), shown once one registers, nothing again when the watcher goes.
TEST_F(StatusNotifierItemBusTest, KnowsWhetherAPanelShowsTheItem) {
    using Hosting = StatusNotifierItem::Hosting;
    StatusNotifierItem item;
    QList<Hosting> changes;
    QObject::connect(&item, &StatusNotifierItem::hostingChanged, &item, [&](Hosting h) { changes << h; });
    EXPECT_EQ(item.hosting(), Hosting::unknown) << "before it asked";
    ASSERT_TRUE(item.publish());
    // Checked without processing events in between, so the answer has to be there when publish()
    // returns.
    EXPECT_EQ(item.hosting(), Hosting::none) << "no watcher on the bus";

    // Built directly instead of through startWatcher(), to start the mock with its host property
    // set to false.
    auto watcher = std::make_unique<test::MockService>(
        test::templatePath(QStringLiteral("status_notifier_watcher")), test::Bus::Session, watcherName,
        QJsonObject{{QStringLiteral("IsStatusNotifierHostRegistered"), false}});
    ASSERT_TRUE(watcher->isRunning());
    ASSERT_TRUE(test::waitUntil([&] { return item.isRegistered(); }));
    // Leaves time for a wrong change to hosted to appear; waiting for a condition would not help,
    // as none is already the value.
    test::spin(200);
    EXPECT_EQ(item.hosting(), Hosting::none) << "a watcher without a host shows nothing";

    // The property changes before the signal goes out. The signal has no arguments, so an item
    // that reads the property in response must already find true.
    watcher->setProperty(watcherPath, watcherName, QStringLiteral("IsStatusNotifierHostRegistered"), true);
    watcher->emitSignal(watcherPath, watcherName, QStringLiteral("StatusNotifierHostRegistered"), QString(),
                        {});
    ASSERT_TRUE(test::waitUntil([&] { return item.hosting() == Hosting::hosted; }));

    watcher->stop();
    ASSERT_TRUE(test::waitUntil([&] { return item.hosting() == Hosting::none; }));
    // The watcher's arrival without a host adds no entry, since the state stays none; the first
    // entry is the step from unknown at publish().
    EXPECT_EQ(changes, (QList<Hosting>{Hosting::none, Hosting::hosted, Hosting::none}));
}

#include "StatusNotifierItemBusTest.moc"
