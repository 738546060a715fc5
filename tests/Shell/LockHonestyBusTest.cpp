// SPDX-License-Identifier: MIT
// The application's own graph when no power service answers, and when one hangs: what
// the tooltip, the popover's subtitle and the automation's Start say.
#include "Engine/AppModel.h"
#include "Engine/PowerAssertionManager.h"
#include "Platform/AutomationBus.h"
#include "Shell/AppComposition.h"
#include "Shell/AutomationService.h"
#include "TestSupport.h"
#include "Tray/CountdownHeader.h"
#include "Tray/StatusItemController.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Runs the application's composed model, D-Bus automation service, tray controller and countdown
// header together, and checks that they tell the same story about whether a lock really holds. A
// scripted client sends Start or IsKeepingAwake over the session bus, the model asks whichever
// mock power service is present, and the tests compare the reply with the tooltip, title and
// subtitle. Calls are asynchronous because the thread that runs the test also has to serve them,
// so a test waits for isFinished() before it reads a final answer.
const QString busName = QStringLiteral("org.vellmora.Vellmora");
const QString path = QStringLiteral("/org/vellmora/Vellmora");
const QString interface = QStringLiteral("org.vellmora.Vellmora.KeepAwake");

// A script of its own on the session bus; the call waits while this thread serves the bus.
QDBusPendingCall callFromScript(const QString& client, const QString& method,
                                const QList<QVariant>& args = {}) {
    // Qt keeps connections by name: calls with the same client name share one connection, while a
    // new name makes a separate bus client.
    QDBusConnection script = QDBusConnection::connectToBus(QDBusConnection::SessionBus, client);
    auto msg = QDBusMessage::createMethodCall(busName, path, interface, method);
    msg.setArguments(args);
    // The 20 s limit leaves room for a Start that is held up by a frozen service, so it stays
    // pending instead of failing with a timeout.
    return script.asyncCall(msg, 20000);
}

// Gives the error text or the first reply argument, so a failed call shows its reason in the
// comparison. A reply without arguments gives an empty string.
QString answer(const QDBusPendingCall& call) {
    if (call.isError()) return call.error().message();
    return call.reply().arguments().value(0).toString();
}

int logindLocks(const test::MockService& logind) {
    return int(test::logindInhibitors(logind).size());
}

struct LockHonestyBusTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        ASSERT_TRUE(bus.publish(&service));
    }
    void TearDown() override {
        // The model stops first and the loop then runs for 50 ms, so that events still under way
        // arrive while the fixture's members exist.
        model.stop();
        test::spin(50);
    }
    // The label can be null; an empty string then lets a waiting test try again.
    QString toolTip() const { return controller.shownLabel() ? controller.shownLabel()->toolTip : QString(); }
    QString subtitle() const { return CountdownHeader::subtitle(header.state()); }
    QString title() const { return CountdownHeader::title(header.state()); }

    // Declaration order matters: the model reference comes from the composition, and the service,
    // controller and header all use that reference. Destruction runs the other way, so the
    // composition goes last.
    AppComposition composition;
    AppModel& model = composition.model();
    AutomationService service{[this]() -> AppModel& { return model; }};
    AutomationBus bus;
    StatusItemController controller{model};
    CountdownHeader header{model};
};

} // namespace

TEST_F(LockHonestyBusTest, WithNoPowerServiceEverySurfaceSaysSoUntilOneAnswers) {
    controller.refresh();
    // The 0.0 asks for a session without an end: with a lock held, the same call is answered with
    // "until you stop it".
    QDBusPendingCall start = callFromScript("script", "Start", {0.0, QStringLiteral("system")});
    ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
    EXPECT_EQ(answer(start), AutomationService::noLockDialog());
    // The user's intent stays: the session is open.
    EXPECT_TRUE(model.power().isActive());
    EXPECT_TRUE(model.power().holdsNothing());
    EXPECT_TRUE(test::waitUntil([&] { return toolTip() == CountdownHeader::noLockText(); }))
        << toolTip().toStdString();
    EXPECT_EQ(title(), "Cannot keep your computer awake");
    EXPECT_EQ(subtitle(), "No power service answered");
    // Nothing holds: the owl sleeps, and a script asking is told so.
    ASSERT_TRUE(controller.shownLabel());
    // isActive follows the open session and looksAwake follows the lock, so the two differ while
    // nothing holds.
    EXPECT_TRUE(controller.shownLabel()->isActive);
    EXPECT_FALSE(controller.shownLabel()->looksAwake);
    EXPECT_FALSE(CountdownHeader::centre(header.state(), QLocale::c()).owlAwake);
    QDBusPendingCall asked = callFromScript("script", "IsKeepingAwake");
    ASSERT_TRUE(test::waitUntil([&] { return asked.isFinished(); }));
    EXPECT_FALSE(asked.reply().arguments().value(0).toBool());

    // logind comes: the lock is taken for the open session, and the surfaces say what they say when held.
    test::MockService logind("logind", test::Bus::System, "org.freedesktop.login1");
    EXPECT_TRUE(test::waitUntil([&] { return logindLocks(logind) == 1; }));
    // logind can list the lock before its reply has reached the model, so the model's own view
    // gets a wait of its own.
    EXPECT_TRUE(
        test::waitUntil([&] { return !model.power().holdsNothing() && !model.power().isLockPending(); }));
    EXPECT_TRUE(test::waitUntil([&] { return toolTip() == "Keeping awake until stopped (Manual)"; }))
        << toolTip().toStdString();
    // The expected subtitle is built from the live sessions and clock, as the header's own state
    // is, so no wording is fixed here.
    EXPECT_EQ(subtitle(), CountdownHeader::subtitle({model.power().sessions(), true, model.now(), false}));
    EXPECT_EQ(title(), "Keeping your computer awake");

    QDBusPendingCall again = callFromScript("script", "Start", {0.0, QStringLiteral("system")});
    ASSERT_TRUE(test::waitUntil([&] { return again.isFinished(); }));
    EXPECT_NE(answer(again), AutomationService::noLockDialog());
}

TEST_F(LockHonestyBusTest, AHungLogindNeverStopsTheMainThreadFromServing) {
    test::MockService logind("logind", test::Bus::System, "org.freedesktop.login1");
    // Frozen before the Start, so the lock request meets a service that is on the bus but does not
    // reply.
    logind.freeze();
    QDBusPendingCall start = callFromScript("script", "Start", {0.0, QStringLiteral("system")});
    // A second client asks meanwhile and is answered while the Start still waits for logind.
    QDBusPendingCall status = callFromScript("second", "IsKeepingAwake");
    ASSERT_TRUE(test::waitUntil([&] { return status.isFinished(); }));
    EXPECT_FALSE(status.isError()) << status.error().message().toStdString();
    EXPECT_FALSE(status.reply().arguments().value(0).toBool()) << "no lock holds yet";
    // Checked only after the second client has its answer: that order is what shows one waiting
    // Start does not block other calls.
    EXPECT_FALSE(start.isFinished());
    EXPECT_TRUE(model.power().isLockPending());

    logind.thaw();
    ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
    EXPECT_EQ(answer(start), QStringLiteral("Keeping your computer awake until you stop it."));
    EXPECT_EQ(logindLocks(logind), 1);
    QDBusPendingCall held = callFromScript("second", "IsKeepingAwake");
    ASSERT_TRUE(test::waitUntil([&] { return held.isFinished(); }));
    EXPECT_TRUE(held.reply().arguments().value(0).toBool());
}

TEST_F(LockHonestyBusTest, StartWithOnlyARefusingPortalSaysNothingHoldsInEitherMode) {
    // The backend refuses whatever is asked, a moment after the reply that names the request.
    test::MockService portal(test::templatePath("portal_inhibit"), test::Bus::Session,
                             "org.freedesktop.portal.Desktop", QJsonObject{{"refuse", 12}});
    // Both modes run on the same model with no stop in between, so the second Start arrives with
    // whatever the first one left.
    for (const QString mode : {"system", "display"}) {
        SCOPED_TRACE(mode.toStdString());
        QDBusPendingCall start = callFromScript("script", "Start", {0.0, mode});
        ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
        // The refusal comes after the portal's first reply. A Start that answered on that first
        // reply would report a lock that never came to hold.
        EXPECT_EQ(answer(start), AutomationService::noLockDialog());
        EXPECT_TRUE(model.power().holdsNothing());
        EXPECT_TRUE(test::portalInhibitors(portal).empty());
    }
}
