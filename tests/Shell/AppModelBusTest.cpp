// SPDX-License-Identifier: MIT
// The running graph the composition root builds, against logind, UPower and a notification server on
// private buses.
#include "Engine/AppModel.h"
#include "Engine/RulesEngine.h"
#include "Engine/Sensors.h"
#include "Engine/SettingsStore.h"
#include "Shell/AppComposition.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Follows one battery episode through the composed model, from a mocked power reading to the locks
// that logind hands out. UPower's OnBattery property is the input: switching it makes the battery
// guard trip or reset, which ends sessions, blocks or frees the rules and sends a notification.
// The results are read back from the mocks' side as inhibitors and Notify calls, and from the
// model's own state. The mocks have to be up and loaded with a battery before the model starts
// monitoring, and the first reading must have arrived before the adapter is pulled.
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");

using Inhibitor = test::LogindInhibitor;

// The body of every Notify call the server has had, oldest first.
QStringList notifiedBodies(const test::MockService& server) {
    // Notify takes the application name, replaced id, icon, summary and then the body, so the body
    // is argument 4 counting from zero.
    QStringList bodies;
    for (const test::MockCall& c :
         server.recordedCalls(QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify")))
        bodies << c.args.value(4).toString();
    return bodies;
}

} // namespace

TEST(AppModelBusTest, BatteryGuardEndsTheLockNotifiesAndBlocksRulesUntilACReturns) {
    ASSERT_TRUE(test::servicesRunning());
    test::MockService logind(QStringLiteral("logind"), test::Bus::System,
                             QStringLiteral("org.freedesktop.login1"));
    test::MockService upower(QStringLiteral("upower"), test::Bus::System,
                             QStringLiteral("org.freedesktop.UPower"),
                             QJsonObject{{QStringLiteral("OnBattery"), false}});
    test::MockService notifications(
        QStringLiteral("notification_daemon"), test::Bus::Session,
        QStringLiteral("org.freedesktop.Notifications"),
        QJsonObject{{QStringLiteral("capabilities"), "actions body persistence"}});
    ASSERT_TRUE(logind.isRunning() && upower.isRunning() && notifications.isRunning());
    // A battery at 19 %, below the default threshold of 20, while the adapter is still plugged in.
    upower.call(upowerPath, mockInterface, QStringLiteral("AddDischargingBattery"),
                {QStringLiteral("BAT0"), QStringLiteral("Battery"), 19.0, qlonglong(3600)});
    // The display device carries the same 19 % and 3600 seconds to empty as BAT0, so both sources
    // tell one story.
    upower.call(
        upowerPath, mockInterface, QStringLiteral("SetupDisplayDevice"),
        {2u, 2u, 19.0, 19.0, 100.0, 10.0, qlonglong(3600), qlonglong(0), true, QStringLiteral(""), 1u});

    AppComposition composition;
    AppModel& model = composition.model();
    model.startMonitoring();
    // The scenario rests on this default: 19 is under 20, whereas a threshold of 19 or less would
    // not put the charge below it.
    ASSERT_EQ(model.settings().batteryThreshold(), 20);
    // UPower answers without holding up the start; its reading then replaces the kernel's entries.
    const auto onUPowersReading = [&] { return model.sensors().powerState() == PowerState{true, 19, false}; };
    ASSERT_TRUE(test::waitUntil(onUPowersReading, 3000));
    // A low charge alone must not trip the guard; it also takes running on battery.
    EXPECT_FALSE(model.rules().isBlocked());

    model.toggle(PowerSession::Source::manual);
    // The whole list is compared, so a second or leftover lock fails as surely as a missing one.
    const std::vector<Inhibitor> manualLock{{"idle:sleep", "Vellmora", "Vellmora: Manual", "block"}};
    EXPECT_TRUE(test::waitUntil([&] { return test::logindInhibitors(logind) == manualLock; }, 3000));
    // A rule that holds on AC power; it opens a session of its own.
    model.settings().setRules({Rule(Rule::Kind::powerAdapter)});
    // No wait is needed, as the rule's session is open by the time setRules returns. The guard now
    // has two sessions to end.
    ASSERT_EQ(model.power().ruleSessions().size(), 1u);

    // Capture begins just before the adapter is pulled, so the count at the end covers the trip
    // and the recovery.
    test::LogCapture log;
    upower.setProperty(upowerPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"),
                       true);
    EXPECT_TRUE(test::waitUntil([&] { return test::logindInhibitors(logind).empty(); }, 5000))
        << test::logindInhibitors(logind).size();
    EXPECT_FALSE(model.power().isActive());
    EXPECT_TRUE(model.batteryGuard().isTripped);
    EXPECT_TRUE(model.rules().isBlocked());
    ASSERT_TRUE(test::waitUntil([&] { return !notifiedBodies(notifications).isEmpty(); }, 3000));
    EXPECT_EQ(
        notifiedBodies(notifications),
        QStringList{
            "The battery is at 19 %, so your computer can sleep again. Rules resume when you plug in."});

    upower.setProperty(upowerPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"),
                       false);
    EXPECT_TRUE(test::waitUntil([&] { return !model.rules().isBlocked(); }, 5000));
    EXPECT_FALSE(model.batteryGuard().isTripped);
    // Only the rule's lock comes back. The manual session ended for good, so "Vellmora: Manual"
    // must be missing from the list.
    const std::vector<Inhibitor> ruleLock{{"idle:sleep", "Vellmora", "Vellmora: On power adapter", "block"}};
    EXPECT_TRUE(test::waitUntil([&] { return test::logindInhibitors(logind) == ruleLock; }, 3000));
    // Still one: the adapter's return sends no notification of its own.
    EXPECT_EQ(notifiedBodies(notifications).size(), 1);
    EXPECT_EQ(log.count("power", "Battery guard ended all sessions"), 1);

    model.stop(); // as at quit
    // The logind mock is still running here, so the release is seen as stop's doing and not as the
    // effect of a closed connection.
    EXPECT_TRUE(test::waitUntil([&] { return test::logindInhibitors(logind).empty(); }, 3000));
}
