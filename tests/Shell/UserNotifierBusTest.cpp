// SPDX-License-Identifier: MIT
#include "FakeScheduler.h"
#include "Platform/NotificationServer.h"
#include "Shell/UserNotifier.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QLoggingCategory>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Runs UserNotifier against a mock notification daemon on the session bus and checks what it
// sends, when it sends it and which of the daemon's signals it turns into actions. A typical test
// starts the mock, builds a notifier with makeNotifier(), posts or schedules, and reads the
// recorded calls back through notifyCalls() and closedIds(). Time mostly stands still: the
// fixture's clock is fixed and timer->fire() plays the due moment. The mock numbers notifications
// from 1, so the literal ids follow the order of posts, and short spins after a post let its id
// travel back.
const QString server = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString iface = QStringLiteral("org.freedesktop.Notifications");

QString id(const char* suffix) {
    return UserNotifier::identifier(suffix);
}

// One recorded Notify call with its positional arguments given names. The image is kept apart from
// the other hints because it is a D-Bus structure that has to be streamed out, not a simple value.
struct NotifyCall {
    uint replacesId = 0;
    QString appIcon;
    int expireTimeout = -1;
    QVariant imageData;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// Values in a D-Bus map of variants can arrive with one more wrapper; taking it off lets
// toString() work on the hint itself.
QVariant plain(const QVariant& v) {
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

QList<NotifyCall> notifyCalls(const test::MockService& mock) {
    QList<NotifyCall> out;
    for (const test::MockCall& call : mock.recordedCalls(path, QStringLiteral("Notify"))) {
        const QVariantList& a = call.args;
        NotifyCall c;
        // Positions follow the Notify signature, where argument 0 is the application's name and is
        // not kept. value() gives an invalid variant for a missing argument, which then reads as
        // zero or empty.
        c.replacesId = a.value(1).toUInt();
        c.appIcon = a.value(2).toString();
        c.expireTimeout = a.value(7).toInt();
        c.summary = a.value(3).toString();
        c.body = a.value(4).toString();
        c.actions = a.value(5).toStringList();
        const QVariant hints = a.value(6);
        // The map may still be in its marshalled D-Bus form or already be a plain map, so both are
        // accepted.
        c.hints = hints.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(hints.value<QDBusArgument>())
                                                    : hints.toMap();
        // Taken out before the loop, so hints is left with the values that plain() unwraps.
        c.imageData = c.hints.take("image-data");
        for (auto it = c.hints.begin(); it != c.hints.end(); ++it)
            it.value() = plain(it.value());
        out << c;
    }
    return out;
}

// Keeps the order and any repeats, so closing the same notification twice shows up as a second
// entry.
QList<uint> closedIds(const test::MockService& mock) {
    QList<uint> ids;
    for (const test::MockCall& call : mock.recordedCalls(path, QStringLiteral("CloseNotification")))
        ids << call.args.value(0).toUInt();
    return ids;
}

// The capabilities are one space-separated string. A test leaves out "actions" to play a server
// without buttons.
std::unique_ptr<test::MockService>
startServer(const QString& capabilities = QStringLiteral("actions body persistence")) {
    return std::make_unique<test::MockService>(QStringLiteral("notification_daemon"), test::Bus::Session,
                                               server,
                                               QJsonObject{{QStringLiteral("capabilities"), capabilities}});
}

// Actions go over the bus as a flat list of key and label pairs. The "default" key stands for a
// click on the notification's body and so has an empty label.
const QStringList endingButtons{QStringLiteral("default"), QString(),
                                id(".action.extend"),      QStringLiteral("Extend 30 m"),
                                id(".action.stop"),        QStringLiteral("Stop now")};
const QStringList lowPowerButtons{QStringLiteral("default"), QString(), id(".action.stop"),
                                  QStringLiteral("Stop now")};
const QStringList bodyClickOnly{QStringLiteral("default"), QString()};

class UserNotifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        // The texts contain a clock time, so the locale is fixed here instead of coming from the
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The schedule messages are debug output; without this rule Qt may filter them out before
        // LogCapture can count them.
        QLoggingCategory::setFilterRules(QStringLiteral("notifications.debug=true"));
    }
    void TearDown() override {
        // Filter rules and the default locale belong to the whole process, so they are put back
        // for the tests that follow.
        QLoggingCategory::setFilterRules(QString());
        QLocale::setDefault(QLocale::c());
    }

    // A notifier with a recording timer and a fixed clock.
    std::unique_ptr<UserNotifier> makeNotifier() {
        auto t = std::make_unique<test::FakeScheduler>();
        // The raw pointer is taken before ownership moves to the notifier. It is valid only as
        // long as that notifier lives, and each later makeNotifier() points it at the newest
        // scheduler.
        timer = t.get();
        auto n = std::make_unique<UserNotifier>(test::connection(test::Bus::Session), std::move(t),
                                                [this] { return now; });
        // Each action lands in the fixture's list, where the tests compare it with what they
        // expect. Connected before anything is posted, so no answer is lost.
        QObject::connect(n.get(), &NotificationPosting::action,
                         [this](NotificationAction a) { actions << a; });
        n->registerCategories();
        return n;
    }

    bool waitForNotifies(const test::MockService& mock, int n) {
        // A lower bound: it returns once n calls are there, and a test that must rule out extra
        // ones checks the exact size itself.
        return test::waitUntil([&] { return notifyCalls(mock).size() >= n; }, 5000);
    }

    // Schedules the ending warning ten minutes ahead, lets it fall due and waits until the server shows
    // it and its id is back.
    bool deliverEndingWarning(UserNotifier& notifier, const test::MockService& mock) {
        // Counted first, so the helper also works when the mock has already recorded calls from an
        // earlier delivery.
        const int shown = int(notifyCalls(mock).size());
        notifier.scheduleEndingWarning(now.addSecs(600));
        timer->fire();
        if (!waitForNotifies(mock, shown + 1)) return false;
        // The mock records the call before its reply reaches the notifier. Without this pause a
        // cancel or an answer right afterwards would meet a notification whose id is not known
        // yet.
        test::spin(100);
        return true;
    }

    // 13:20 UTC on a winter day. The expected texts assume local time one hour ahead, so an end
    // ten minutes later reads 14:30.
    QDateTime now = QDateTime(QDate(2026, 1, 15), QTime(13, 20), QTimeZone::utc());
    test::FakeScheduler* timer = nullptr;
    QList<NotificationAction> actions;
};

TEST_F(UserNotifierTest, ImmediateNotificationsCarryTheirTextsButtonsAndSounds) {
    auto mock = startServer();
    auto notifier = makeNotifier();
    notifier->postBatteryStop(15);
    notifier->postLowPowerHint();
    ASSERT_TRUE(waitForNotifies(*mock, 2));
    const auto calls = notifyCalls(*mock);

    EXPECT_EQ(calls[0].summary, "Battery low: Vellmora stopped");
    EXPECT_EQ(calls[0].body,
              "The battery is at 15 %, so your computer can sleep again. Rules resume when you plug in.");
    EXPECT_EQ(calls[0].actions, bodyClickOnly);
    EXPECT_EQ(calls[0].hints.value("sound-name").toString(), "message-new-instant");
    EXPECT_EQ(calls[0].hints.value("desktop-entry").toString(), "org.vellmora.Vellmora");

    EXPECT_EQ(calls[1].summary, "Power Saver is on");
    EXPECT_EQ(calls[1].body, "Vellmora is keeping your computer awake. Stop to save energy?");
    EXPECT_EQ(calls[1].actions, lowPowerButtons);
    EXPECT_FALSE(calls[1].hints.contains("sound-name"));
    EXPECT_EQ(calls[1].hints.value("desktop-entry").toString(), "org.vellmora.Vellmora");
}

// The battery stop and the ending warning stay until the user acts (the warning is withdrawn when the
// session changes); the hint goes with the server's default. Each carries the owl as image data, so a
// server shows it after any install (a prefix's hicolor folder has no index.theme, and a server finds
// no name there), and by name as well once the icon is installed.
TEST_F(UserNotifierTest, NotificationsLastAsLongAsTheyMatterAndCarryTheOwl) {
    auto mock = startServer();
    // The round without the icon has to come first, as the file saved in the second round stays in
    // the data folder.
    for (bool installed : {false, true}) {
        const QString icon = qEnvironmentVariable("XDG_DATA_HOME") +
                             QStringLiteral("/icons/hicolor/48x48/apps/org.vellmora.Vellmora.png");
        if (installed) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(icon).path()));
            ASSERT_TRUE(QImage(48, 48, QImage::Format_ARGB32).save(icon));
        }
        // Both rounds share one mock, so only the calls after this count belong to the current
        // round.
        const int before = int(notifyCalls(*mock).size());
        auto notifier = makeNotifier();
        notifier->postBatteryStop(9);
        notifier->postLowPowerHint();
        notifier->scheduleEndingWarning(now.addSecs(600));
        timer->fire();
        ASSERT_TRUE(waitForNotifies(*mock, before + 3));
        const auto calls = notifyCalls(*mock).mid(before);
        struct Expect {
            const char* summary;
            // In the notification protocol 0 means the notification never expires and -1 leaves
            // the time to the server.
            int expireTimeout;
        } expected[] = {{"Battery low: Vellmora stopped", 0},
                        {"Power Saver is on", -1},
                        {"Vellmora stops in 5 minutes", 0}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(calls[i].summary, expected[i].summary);
            EXPECT_EQ(calls[i].expireTimeout, expected[i].expireTimeout) << expected[i].summary;
            EXPECT_EQ(calls[i].appIcon, installed ? "org.vellmora.Vellmora" : "");
            ASSERT_TRUE(calls[i].imageData.canConvert<QDBusArgument>()) << expected[i].summary;
            NotificationServer::ImageData image;
            calls[i].imageData.value<QDBusArgument>() >> image;
            EXPECT_EQ(image.width, 48);
            EXPECT_EQ(image.height, 48);
            EXPECT_EQ(image.channels, 4);
            // Four bytes a pixel and no padding: 48 * 4 = 192 bytes a row, and 48 rows make 9216
            // bytes.
            EXPECT_EQ(image.rowStride, 48 * 4);
            ASSERT_EQ(image.data.size(), 48 * 48 * 4);
            // The owl's tile: opaque night blue in the middle of the top edge.
            const int top = (2 * 48 + 24) * 4;
            // Row 2, column 24 starts at byte (2 * 48 + 24) * 4 = 480. With the bytes in the order
            // red, green, blue, alpha, byte 483 is the alpha, and blue at 482 must exceed red at
            // 480.
            EXPECT_EQ(uchar(image.data[top + 3]), 255);
            EXPECT_GT(uchar(image.data[top + 2]), uchar(image.data[top]));
        }
    }
}

TEST_F(UserNotifierTest, ASecondPostReplacesTheFirstByItsId) {
    auto mock = startServer();
    auto notifier = makeNotifier();
    notifier->postLowPowerHint();
    ASSERT_TRUE(waitForNotifies(*mock, 1));
    // The hint's id has to be back before the next post of the same kind, or there would be
    // nothing to replace.
    test::spin(100);
    notifier->postBatteryStop(0);
    notifier->postLowPowerHint();
    ASSERT_TRUE(waitForNotifies(*mock, 3));
    const auto calls = notifyCalls(*mock);
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[1].replacesId, 0u); // another identifier is a notification of its own
    EXPECT_EQ(calls[1].body.left(21), "The battery is at 0 %");
    // The first hint got id 1 and the battery stop id 2, so the second hint names 1: ids are
    // remembered for each identifier, not just for the latest post.
    EXPECT_EQ(calls[2].replacesId, 1u);
}

TEST_F(UserNotifierTest, EndingWarningIsDueFiveMinutesBeforeTheEndAndNamesTheEndTime) {
    auto mock = startServer();
    test::LogCapture log;
    auto notifier = makeNotifier();
    const QDateTime end = now.addSecs(600); // 13:30 UTC, 14:30 in Berlin
    notifier->scheduleEndingWarning(end);
    ASSERT_TRUE(timer->at);
    // The end is 13:30 and the warning leads by 300 s, so it is due at 13:25, which is 300 s after
    // the fixed 13:20.
    EXPECT_EQ(*timer->at, end.addSecs(-300));
    EXPECT_TRUE(log.contains("notifications", "Ending warning scheduled in 300 s"));
    test::spin(100);
    EXPECT_TRUE(notifyCalls(*mock).isEmpty()); // nothing shows before it is due

    timer->fire();
    ASSERT_TRUE(waitForNotifies(*mock, 1));
    const auto call = notifyCalls(*mock).first();
    EXPECT_EQ(call.summary, "Vellmora stops in 5 minutes");
    EXPECT_EQ(call.body,
              "Your computer can sleep again from " + test::usClock(14, 30) + "."); // the fixture's en_US
    EXPECT_EQ(call.actions, endingButtons);
    EXPECT_EQ(call.hints.value("sound-name").toString(), "message-new-instant");
}

TEST_F(UserNotifierTest, EndTimeFollowsTheLocale) {
    auto mock = startServer();
    const struct {
        QLocale locale;
        QString time;
    } cases[] = {
        {QLocale::c(), "14:30"},
        {QLocale(QLocale::German, QLocale::Germany), "14:30"},
        {QLocale(QLocale::English, QLocale::UnitedStates), test::usClock(14, 30)},
    };
    for (const auto& c : cases) {
        // Set before the warning is posted, as the text is expected to follow the default locale
        // of that moment. The same end reads 14:30 in the first two cases and as a 12-hour time in
        // the US one.
        QLocale::setDefault(c.locale);
        auto notifier = makeNotifier();
        ASSERT_TRUE(deliverEndingWarning(*notifier, *mock));
        EXPECT_EQ(notifyCalls(*mock).last().body,
                  QStringLiteral("Your computer can sleep again from %1.").arg(c.time))
            << c.time.toStdString();
    }
}

TEST_F(UserNotifierTest, WarningOnlyWhenAtLeastASecondAhead) {
    auto mock = startServer();
    struct Case {
        double secondsToEnd;
        // Whole seconds until the warning as the log gives them; empty means that nothing may be
        // scheduled.
        std::optional<long> loggedDistance;
    };
    // The limit is one full second after the 300 s lead is taken off: 301 leaves exactly 1 and is
    // scheduled, 300.999 leaves 0.999 and is not. 302.7 leaves 2.7, which is logged as 2.
    const Case cases[] = {{302, 2},
                          {301, 1},
                          {300.999, std::nullopt},
                          {300.5, std::nullopt},
                          {240, std::nullopt},
                          {-60, std::nullopt},
                          {302.7, 2}};
    auto notifier = makeNotifier();
    for (const Case& c : cases) {
        test::LogCapture log;
        log.clear();
        // In milliseconds, because addSecs() takes whole seconds and would lose the fractions that
        // these cases are about.
        const QDateTime end = now.addMSecs(qint64(c.secondsToEnd * 1000));
        notifier->scheduleEndingWarning(end);
        SCOPED_TRACE(c.secondsToEnd);
        // One notifier serves all cases, so 300.999 coming right after 301 also checks that a
        // rejected end clears the time set before it.
        EXPECT_EQ(timer->at.has_value(), c.loggedDistance.has_value());
        if (c.loggedDistance) {
            // The due time keeps the fraction; only the logged distance is cut to whole seconds.
            EXPECT_EQ(*timer->at, end.addSecs(-300));
            EXPECT_TRUE(log.contains(
                "notifications", QStringLiteral("Ending warning scheduled in %1 s").arg(*c.loggedDistance)));
        } else {
            EXPECT_EQ(log.countContaining("notifications", "Ending warning scheduled"), 0);
        }
    }
}

TEST_F(UserNotifierTest, RescheduleLeavesOneWarningForTheNewEndAndTakesDownTheDeliveredOne) {
    auto mock = startServer();
    auto notifier = makeNotifier();
    ASSERT_TRUE(deliverEndingWarning(*notifier, *mock));

    const QDateTime later = now.addSecs(1200);
    notifier->scheduleEndingWarning(later);
    // The delivered warning, id 1, names the old end, so it is closed at once and not left up
    // until the new one is due.
    ASSERT_TRUE(test::waitUntil([&] { return closedIds(*mock) == QList<uint>{1}; }));
    ASSERT_TRUE(timer->at);
    EXPECT_EQ(*timer->at, later.addSecs(-300));

    // An end too close removes the pending one as well and schedules nothing.
    notifier->scheduleEndingWarning(now.addSecs(240));
    EXPECT_FALSE(timer->at);
    // Time for a wrong call to turn up; an absence cannot be waited for, only given a chance to
    // fail.
    test::spin(200);
    EXPECT_EQ(notifyCalls(*mock).size(), 1);
    EXPECT_EQ(closedIds(*mock), QList<uint>{1}); // the delivered one was closed once, not again
}

TEST_F(UserNotifierTest, CancelRemovesPendingAndDelivered) {
    auto mock = startServer();
    auto notifier = makeNotifier();
    ASSERT_TRUE(deliverEndingWarning(*notifier, *mock));
    notifier->scheduleEndingWarning(now.addSecs(900));
    // Scheduling again has already withdrawn warning 1, so the cancel has the new timer to clear.
    // The final list of 1 and 2 leaves no room for a second close of 1.
    notifier->cancelEndingWarning();
    EXPECT_FALSE(timer->at);
    ASSERT_TRUE(test::waitUntil([&] { return closedIds(*mock) == QList<uint>{1}; }));

    // Cancelled while the post was still on its way: it is taken down when its id arrives.
    notifier->scheduleEndingWarning(now.addSecs(600));
    timer->fire();
    // The test runs no event loop between firing and cancelling, so the reply with the id cannot
    // have been handled here. The notifier has to remember the cancel until the id comes.
    notifier->cancelEndingWarning();
    ASSERT_TRUE(waitForNotifies(*mock, 2));
    EXPECT_TRUE(test::waitUntil([&] { return closedIds(*mock) == QList<uint>({1, 2}); }));
}

TEST_F(UserNotifierTest, RealTimerDeliversTheWarningWhenDue) {
    auto mock = startServer();
    // Neither a scheduler nor a clock is passed, so this notifier runs on its defaults and in real
    // time.
    UserNotifier notifier(test::connection(test::Bus::Session));
    notifier.registerCategories();
    // 301.5 s less the 300 s lead leaves 1.5 s: nothing may show after 0.7 s, and the warning must
    // come within the 3 s wait that follows.
    notifier.scheduleEndingWarning(QDateTime::currentDateTimeUtc().addMSecs(301500));
    test::spin(700);
    EXPECT_TRUE(notifyCalls(*mock).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return notifyCalls(*mock).size() == 1; }, 3000));
    EXPECT_EQ(notifyCalls(*mock).first().actions, endingButtons);
}

TEST_F(UserNotifierTest, AnswersMapToActions) {
    auto mock = startServer();
    auto notifier = makeNotifier();
    ASSERT_TRUE(deliverEndingWarning(*notifier, *mock));

    struct Case {
        QString key;
        std::optional<NotificationAction> expected;
    };
    const Case cases[] = {
        {id(".action.extend"), NotificationAction::extend},
        {id(".action.stop"), NotificationAction::stop},
        {QStringLiteral("default"), NotificationAction::open},
        {QStringLiteral("dismiss"), std::nullopt},
        {QStringLiteral("extend"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // The same notifier and notification serve every case, so what the case before recorded is
        // dropped first.
        actions.clear();
        mock->emitSignal(path, iface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                         {uint(1), c.key});
        // A fixed pause instead of a wait for a result, since half of the cases expect no action.
        // A bare "extend" is one of them: only the full identifier counts.
        test::spin(150);
        if (c.expected)
            EXPECT_EQ(actions, QList<NotificationAction>{*c.expected});
        else
            EXPECT_TRUE(actions.isEmpty());
    }

    // Dismissal gives nothing.
    actions.clear();
    mock->emitSignal(path, iface, QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
                     {uint(1), uint(2)});
    test::spin(150);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(UserNotifierTest, AnswersForOthersAreIgnored) {
    auto mock = startServer();
    auto notifier = makeNotifier();
    notifier->postLowPowerHint();
    ASSERT_TRUE(waitForNotifies(*mock, 1));
    test::spin(100);

    // A notification of another application.
    mock->emitSignal(path, iface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                     {uint(77), id(".action.stop")});
    // Our id, but the signal comes from a client that is not the server.
    QDBusMessage forged = QDBusMessage::createSignal(path, iface, QStringLiteral("ActionInvoked"));
    forged << uint(1) << id(".action.stop");
    test::connection(test::Bus::Session).send(forged);
    // One pause covers both signals, so either of them getting through would leave an entry in the
    // list.
    test::spin(300);
    EXPECT_TRUE(actions.isEmpty());

    // After the user closed ours, its id is no longer ours.
    mock->emitSignal(path, iface, QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
                     {uint(1), uint(2)});
    // Lets the close take effect first; the action that follows then carries an id the notifier
    // should have dropped.
    test::spin(100);
    mock->emitSignal(path, iface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                     {uint(1), id(".action.stop")});
    test::spin(150);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(UserNotifierTest, WithoutActionsCapabilityNoButtons) {
    auto mock = startServer(QStringLiteral("body persistence"));
    auto notifier = makeNotifier();
    notifier->postBatteryStop(20);
    notifier->postLowPowerHint();
    notifier->scheduleEndingWarning(now.addSecs(600));
    timer->fire();
    ASSERT_TRUE(waitForNotifies(*mock, 3));
    // Even the "default" entry for a click on the body has to go when the server does not offer
    // actions.
    for (const NotifyCall& c : notifyCalls(*mock))
        EXPECT_TRUE(c.actions.isEmpty()) << c.summary.toStdString();
}

TEST_F(UserNotifierTest, WithoutServerNothingFailsLoudlyAndALaterServerIsUsed) {
    test::LogCapture log;
    auto notifier = makeNotifier();
    notifier->postBatteryStop(10);
    notifier->postLowPowerHint();
    notifier->scheduleEndingWarning(now.addSecs(600));
    timer->fire();
    // Withdrawn straight after it fires, the warning adds nothing to the "not posted" lines
    // counted below; the two are those of the battery stop and the hint.
    notifier->cancelEndingWarning();
    test::spin(500);
    // In Qt's enum only debug messages sort below QtWarningMsg, as QtInfoMsg has a higher value,
    // so this allows debug lines and nothing else.
    for (const auto& line : log.lines())
        EXPECT_LT(line.type, QtWarningMsg) << line.message.toStdString();
    // Why each post went nowhere is there for debugging.
    EXPECT_EQ(log.countContaining("notifications", "not posted: org.freedesktop.DBus.Error.ServiceUnknown"),
              2);
    EXPECT_TRUE(actions.isEmpty());

    auto mock = startServer();
    notifier->postLowPowerHint();
    ASSERT_TRUE(waitForNotifies(*mock, 1));
    const auto call = notifyCalls(*mock).first();
    // The failed posts never got an id, so the first one that succeeds must not claim to replace
    // anything.
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.actions, lowPowerButtons); // the capabilities of the new server, not "none"
    test::spin(100);
    mock->emitSignal(path, iface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                     {uint(1), id(".action.stop")});
    EXPECT_TRUE(
        test::waitUntil([&] { return actions == QList<NotificationAction>{NotificationAction::stop}; }));
}

TEST_F(UserNotifierTest, ServerRestartForgetsItsIds) {
    auto mock = startServer();
    auto notifier = makeNotifier();
    notifier->postBatteryStop(12);
    notifier->postLowPowerHint();
    ASSERT_TRUE(waitForNotifies(*mock, 2));
    test::spin(100);

    // Stopped by hand because the assignment below starts the new server before it destroys the
    // old one, and both want the same bus name.
    mock->stop();
    mock = startServer();
    // Gives the notifier time to learn that the name has changed hands, which is when the old ids
    // lose their meaning.
    test::spin(200);
    // The new server numbers from 1 again; its id 2 is not our Power Saver hint.
    mock->emitSignal(path, iface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                     {uint(2), id(".action.stop")});
    test::spin(150);
    EXPECT_TRUE(actions.isEmpty());

    notifier->postLowPowerHint();
    // The new mock begins with an empty record, so the count starts again at 1.
    ASSERT_TRUE(waitForNotifies(*mock, 1));
    // The hint had id 2 on the old server; sending that number now could replace a stranger's
    // notification.
    EXPECT_EQ(notifyCalls(*mock).first().replacesId, 0u);
    test::spin(100);
    // Id 1 belonged to the battery stop before the restart and belongs to the hint now, so the
    // stop action must arrive under the new numbering.
    mock->emitSignal(path, iface, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                     {uint(1), id(".action.stop")});
    EXPECT_TRUE(
        test::waitUntil([&] { return actions == QList<NotificationAction>{NotificationAction::stop}; }));
}

} // namespace
