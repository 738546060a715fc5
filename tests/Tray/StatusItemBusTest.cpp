// SPDX-License-Identifier: MIT
#include "Platform/DBusMenu.h"
#include "Platform/StatusNotifierItem.h"
#include "PopoverFixture.h"
#include "Style/Theme.h"
#include "TestSupport.h"
#include "ThemePalette.h"
#include "Tray/StatusItemController.h"
#include "Tray/TrayController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <gtest/gtest.h>

using test::Bus;
using test::MockService;

namespace {

// A second connection plays the panel: it reads the item's properties and clicks it.
struct Panel {
    QDBusConnection bus =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "panel");
    QString item = QDBusConnection::sessionBus().baseService();

    ~Panel() { QDBusConnection::disconnectFromBus("panel"); }

    QVariant property(const char* name) const {
        auto msg = QDBusMessage::createMethodCall(item, StatusNotifierItem::itemPath,
                                                  "org.freedesktop.DBus.Properties", "Get");
        msg.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), QString::fromLatin1(name)});
        std::optional<QDBusMessage> reply;
        QDBusPendingCall call = bus.asyncCall(msg, 3000);
        test::waitUntil([&] { return call.isFinished(); }, 3000);
        if (call.isError() || call.reply().arguments().isEmpty()) return {};
        return call.reply().arguments().first().value<QDBusVariant>().variant();
    }
    QString toolTipTitle() const {
        const QVariant v = property("ToolTip");
        StatusNotifierItem::ToolTip tip;
        v.value<QDBusArgument>() >> tip;
        return tip.title;
    }
    void click(const char* method) {
        auto msg = QDBusMessage::createMethodCall(item, StatusNotifierItem::itemPath,
                                                  "org.kde.StatusNotifierItem", method);
        msg.setArguments({0, 0});
        QDBusPendingCall call = bus.asyncCall(msg, 3000);
        test::waitUntil([&] { return call.isFinished(); }, 3000);
        test::spin(30); // the click and the redraw one turn later
    }
    QDBusMessage menuCall(const char* method, const QList<QVariant>& args) const {
        auto msg = QDBusMessage::createMethodCall(item, DBusMenu::path, "com.canonical.dbusmenu", method);
        msg.setArguments(args);
        QDBusPendingCall call = bus.asyncCall(msg, 3000);
        test::waitUntil([&] { return call.isFinished(); }, 3000);
        return call.reply();
    }
    // The labels of the menu's entries as GetLayout gives them ("-" for a separator), and its revision.
    std::pair<uint, QStringList> layout() const {
        const QDBusMessage reply = menuCall("GetLayout", {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return {};
        DBusMenu::Layout root;
        reply.arguments().at(1).value<QDBusArgument>() >> root;
        QStringList labels;
        for (const DBusMenu::Layout& child : root.children)
            labels << (child.properties.value("type").toString() == "separator"
                           ? QStringLiteral("-")
                           : child.properties.value("label").toString());
        EXPECT_EQ(root.properties.value("children-display").toString(), "submenu");
        return {reply.arguments().at(0).toUInt(), labels};
    }
    void clickEntry(int id) {
        menuCall("Event", {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
        test::spin(30); // the entry acts after the reply
    }
};

} // namespace

// The menu's change signals as the panel receives them.
class MenuSignals : public QObject {
    Q_OBJECT
  public:
    MenuSignals(QDBusConnection bus, const QString& service) {
        bus.connect(service, DBusMenu::path, "com.canonical.dbusmenu", "ItemsPropertiesUpdated", this,
                    SLOT(propertiesUpdated(QDBusMessage)));
        bus.connect(service, DBusMenu::path, "com.canonical.dbusmenu", "LayoutUpdated", this,
                    SLOT(layoutUpdated()));
        test::spin(50); // the match rules reach the bus
    }
    QList<QList<DBusMenu::ItemProperties>> updates;
    int layouts = 0;
  public slots:
    void propertiesUpdated(const QDBusMessage& message) {
        QList<DBusMenu::ItemProperties> items;
        message.arguments().value(0).value<QDBusArgument>() >> items;
        updates.append(items);
    }
    void layoutUpdated() { ++layouts; }
};

// The item's NewIcon signals as the panel receives them.
class IconSignals : public QObject {
    Q_OBJECT
  public:
    IconSignals(QDBusConnection bus, const QString& service) {
        bus.connect(service, StatusNotifierItem::itemPath, "org.kde.StatusNotifierItem", "NewIcon", this,
                    SLOT(newIcon()));
        test::spin(50); // the match rule reaches the bus
    }
    int count = 0;
  public slots:
    void newIcon() { ++count; }
};

namespace {

struct StatusItemBusTest : ::testing::Test {
    StatusItemBusTest() {
        QObject::connect(&controller, &StatusItemController::settingsRequested, &controller,
                         [this](SettingsPane pane) { opened.push_back(pane); });
    }
    void SetUp() override { ASSERT_TRUE(test::servicesRunning()); }
    // A closed popover goes with deleteLater; it must go before the model it watches.
    void TearDown() override {
        controller.tray().closePopover();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MockService watcher{test::templatePath("status_notifier_watcher"), Bus::Session,
                        "org.kde.StatusNotifierWatcher"};
    popover::Fixture f;
    StatusItemController controller{*f.model};
    Panel panel;
    std::vector<SettingsPane> opened;
};

} // namespace

TEST_F(StatusItemBusTest, RegistersAndShowsTheStateInTitleToolTipIconAndLabel) {
    ASSERT_TRUE(test::waitUntil([&] { return controller.tray().item().isRegistered(); }));
    EXPECT_EQ(panel.property("Title").toString(), "Vellmora");
    EXPECT_EQ(panel.toolTipTitle(), "Not keeping awake");
    EXPECT_EQ(panel.property("XAyatanaLabel").toString(), "");
    EXPECT_TRUE(panel.property("IconPixmap").isValid());

    f.model->toggle(PowerSession::Source::manual); // default: until stopped
    ASSERT_TRUE(
        test::waitUntil([&] { return panel.toolTipTitle() == "Keeping awake until stopped (Manual)"; }));
    EXPECT_EQ(panel.property("XAyatanaLabel").toString(), "");
    f.model->stop();

    f.model->start(DurationChoice::preset(DurationPreset::hours2), PowerSession::Source::manual);
    ASSERT_TRUE(test::waitUntil([&] { return panel.property("XAyatanaLabel").toString() == " 2:00"; }));
    EXPECT_EQ(panel.toolTipTitle(), "Keeping awake, 2 hours left (Manual)");
    ASSERT_TRUE(controller.shownLabel());
    EXPECT_TRUE(controller.shownLabel()->isActive);

    // A new clock reading within the same minute draws nothing new.
    const int redraws = controller.redrawCount();
    f.now = f.now.addSecs(1);
    f.model->refreshTickers();
    test::spin(30);
    EXPECT_EQ(controller.redrawCount(), redraws);

    f.settings->setShowTimeInPanel(false);
    EXPECT_TRUE(test::waitUntil([&] { return panel.property("XAyatanaLabel").toString().isEmpty(); }));
}

TEST_F(StatusItemBusTest, ClicksFollowTheLeftClickSetting) {
    ASSERT_TRUE(test::waitUntil([&] { return controller.tray().item().isRegistered(); }));
    // Default: a primary click toggles, a secondary click opens and closes the popover.
    panel.click("Activate");
    EXPECT_TRUE(f.power->isActive());
    panel.click("ContextMenu");
    EXPECT_TRUE(controller.tray().isPopoverShown());
    EXPECT_TRUE(f.model->isPopoverVisible());
    panel.click("SecondaryActivate");
    EXPECT_TRUE(test::waitUntil([&] { return !controller.tray().isPopoverShown(); }));
    EXPECT_FALSE(f.model->isPopoverVisible());
    panel.click("Activate");
    EXPECT_FALSE(f.power->isActive());

    test::spin(350);
    f.settings->setLeftClickAction(LeftClickAction::popover);
    panel.click("Activate");
    EXPECT_TRUE(controller.tray().isPopoverShown());
    panel.click("ContextMenu"); // the other action: closes the popover first, then toggles
    EXPECT_TRUE(test::waitUntil([&] { return !controller.tray().isPopoverShown(); }));
    EXPECT_TRUE(f.power->isActive());
}

TEST_F(StatusItemBusTest, AClickOnTheItemThatClosedThePopupDoesNotReopenIt) {
    ASSERT_TRUE(test::waitUntil([&] { return controller.tray().item().isRegistered(); }));
    controller.tray().showPopover();
    ASSERT_TRUE(controller.tray().isPopoverShown());
    controller.tray().closePopover(); // what a press outside the popup, on the item, does first
    panel.click("ContextMenu");       // then the item reports the click
    EXPECT_FALSE(controller.tray().isPopoverShown());
    test::spin(350);
    panel.click("ContextMenu"); // a later click opens it again
    EXPECT_TRUE(controller.tray().isPopoverShown());
}

TEST_F(StatusItemBusTest, CountdownTicksOnlyWhileThePopoverIsOpenOnATimedSession) {
    f.model->start(DurationChoice::preset(DurationPreset::minutes30), PowerSession::Source::manual);
    EXPECT_FALSE(f.model->isCountdownRunning());
    controller.tray().showPopover();
    controller.tray().showPopover(); // a second show does nothing
    EXPECT_TRUE(f.model->isPopoverVisible());
    EXPECT_TRUE(f.model->isCountdownRunning());
    controller.tray().closePopover();
    EXPECT_TRUE(test::waitUntil([&] { return !f.model->isPopoverVisible(); }));
    EXPECT_FALSE(f.model->isCountdownRunning());

    f.model->stop();
    f.model->toggle(PowerSession::Source::manual); // until stopped: nothing to count down
    controller.tray().showPopover();
    EXPECT_FALSE(f.model->isCountdownRunning());
    controller.tray().closePopover();
}

TEST_F(StatusItemBusTest, TheMenuOpensThePopoverTogglesOpensSettingsAndQuits) {
    ASSERT_TRUE(test::waitUntil([&] { return controller.tray().item().isRegistered(); }));
    int quits = 0, settingsOpened = 0;
    QObject listening; // goes before the counters
    QObject::connect(&controller, &StatusItemController::quitRequested, &listening, [&] { ++quits; });
    QObject::connect(&controller, &StatusItemController::settingsWindowRequested, &listening,
                     [&] { ++settingsOpened; });
    // Hosts show the menu on a right click; a left click still sends Activate.
    EXPECT_EQ(panel.property("Menu").value<QDBusObjectPath>().path(), "/MenuBar");
    EXPECT_FALSE(panel.property("ItemIsMenu").toBool());

    const auto [revision, labels] = panel.layout();
    EXPECT_EQ(labels, QStringList({"Open Vellmora", "Keep Awake", "-", QStringLiteral("Settings\u2026"),
                                   "Quit Vellmora"}));

    panel.clickEntry(1);
    EXPECT_TRUE(controller.tray().isPopoverShown());
    EXPECT_TRUE(f.model->isPopoverVisible());

    // The toggle closes the popover and starts; the menu then offers Stop.
    panel.clickEntry(2);
    EXPECT_TRUE(f.power->isActive());
    EXPECT_TRUE(test::waitUntil([&] { return !controller.tray().isPopoverShown(); }));
    ASSERT_TRUE(test::waitUntil([&] { return panel.layout().second.value(1) == "Stop"; }));
    panel.clickEntry(2);
    EXPECT_FALSE(f.power->isActive());

    panel.clickEntry(3); // the separator does nothing
    panel.clickEntry(4);
    EXPECT_EQ(settingsOpened, 1);
    panel.clickEntry(5);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(opened.size(), 0u);

    // Only "clicked" acts; an unknown entry is an error for GetLayout and GetProperty.
    panel.menuCall("Event", {1, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    test::spin(30);
    EXPECT_FALSE(controller.tray().isPopoverShown());
    EXPECT_EQ(panel.menuCall("GetProperty", {9, QStringLiteral("label")}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(panel.menuCall("GetLayout", {9, -1, QStringList()}).type(), QDBusMessage::ErrorMessage);
}

// A new label is a property change of that entry, not a new layout: a menu the panel shows keeps
// its items (and a click on one still arrives). An equal menu is not announced at all.
TEST_F(StatusItemBusTest, ALabelChangeUpdatesTheEntryAndKeepsTheLayout) {
    ASSERT_TRUE(test::waitUntil([&] { return controller.tray().item().isRegistered(); }));
    MenuSignals heard(panel.bus, panel.item);
    const auto before = panel.layout().first;
    f.model->toggle(PowerSession::Source::manual);
    ASSERT_TRUE(test::waitUntil([&] { return heard.updates.size() == 1; }));
    ASSERT_EQ(heard.updates.first().size(), 1);
    EXPECT_EQ(heard.updates.first().first().id, 2);
    EXPECT_EQ(heard.updates.first().first().properties.value("label").toString(), "Stop");
    EXPECT_EQ(panel.layout().first, before);
    EXPECT_EQ(heard.layouts, 0);

    f.settings->setShowTimeInPanel(false); // a redraw with an equal menu
    test::spin(100);
    EXPECT_EQ(heard.updates.size(), 1);
    EXPECT_EQ(heard.layouts, 0);
}

// Whether the largest of the item's pixmaps has a pixel of exactly this colour.
bool iconHasColour(const QVariant& pixmaps, QColor colour) {
    QList<StatusNotifierItem::Pixmap> sizes;
    pixmaps.value<QDBusArgument>() >> sizes;
    if (sizes.isEmpty()) return false;
    const QByteArray& bytes = sizes.last().bytes;
    const auto* argb = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype i = 0; i + 3 < bytes.size(); i += 4)
        if (argb[i] == 0xff && qRgb(argb[i + 1], argb[i + 2], argb[i + 3]) == colour.rgb()) return true;
    return false;
}

// A new colour scheme, as KDE announces it or as Qt's palette shows it, makes the item announce its icon
// again, so a panel that recolours the themed owl draws it in its new colours; the tinted owl is drawn
// again in the accent of the new appearance.
TEST_F(StatusItemBusTest, ANewColourSchemeMakesTheItemAnnounceItsIconAgain) {
    ASSERT_TRUE(test::waitUntil([&] { return controller.tray().item().isRegistered(); }));
    IconSignals heard(panel.bus, panel.item);
    struct Case {
        const char* change;
        int kind; // KDE's change kind
        bool announces;
    } cases[] = {{"colour scheme", 0, true}, {"fonts", 1, false}, {"icon theme", 4, false}};
    for (const Case& c : cases) {
        const int before = heard.count;
        panel.bus.send(
            QDBusMessage::createSignal("/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange")
            << c.kind << 0);
        test::spin(150);
        EXPECT_EQ(heard.count > before, c.announces) << c.change;
    }

    f.model->toggle(PowerSession::Source::manual);
    ASSERT_TRUE(test::waitUntil(
        [&] { return iconHasColour(panel.property("IconPixmap"), Theme::accent(Appearance::light)); }));
    const int before = heard.count;
    const QPalette original = QApplication::palette();
    QApplication::setPalette(test::themePalette(Appearance::dark));
    EXPECT_TRUE(test::waitUntil([&] { return heard.count > before; }));
    EXPECT_TRUE(iconHasColour(panel.property("IconPixmap"), Theme::accent(Appearance::dark)));
    QApplication::setPalette(original);
}

#include "StatusItemBusTest.moc"
