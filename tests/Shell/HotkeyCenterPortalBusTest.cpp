// SPDX-License-Identifier: MIT
// The hot-key service without an X display, against a GlobalShortcuts portal on a private session bus.
#include "Platform/PortalGlobalShortcuts.h"
#include "Shell/HotkeyCenter.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <optional>
#include <vector>

using test::Bus;
using test::MockService;

namespace {

// Each test that needs a portal starts a mock one on the session bus, registers the name "toggle"
// with a HotkeyCenter and then waits, because the portal's answer comes after registerShortcut has
// returned. What the service asked for is read back from the mock, either as its open sessions or
// as its recorded calls, and a key press is played by having the mock emit Activated. The outcome
// tests listen through Outcomes instead, which keeps the reported states in order. The order of
// tests matters too: the last one makes a portal startable, which would spoil the one that needs
// none.
const Shortcut defaultShortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
const QString desktop = QStringLiteral("/org/freedesktop/portal/desktop");

using Sessions = test::ShortcutSessions;

// Keyed by session path; each value maps a shortcut id to its trigger. A session that exists but
// has nothing bound yet therefore shows up with an empty map.
Sessions sessions(const MockService& portal) {
    return test::shortcutSessions(portal);
}

// One open session, with its shortcuts bound.
bool oneBoundSession(const MockService& portal) {
    // One snapshot serves both checks, so they can't see different states of the mock. The size is
    // tested first because begin() must not be dereferenced on an empty map.
    const Sessions now = sessions(portal);
    return now.size() == 1 && !now.begin()->second.empty();
}

void activate(const MockService& portal, const QString& session, const QString& id) {
    // The arguments must match the signature in order and type: o is the session path, s the
    // shortcut id, t a 64-bit timestamp (hence qulonglong) and a{sv} the options, empty here.
    portal.emitSignal(desktop, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                      QStringLiteral("Activated"), QStringLiteral("osta{sv}"),
                      {QVariant::fromValue(QDBusObjectPath(session)), id, qulonglong(1), QVariantMap()});
}

class HotkeyCenterPortalBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::servicesRunning());
        // On xcb the service can grab keys from the X server, and the portal path would go
        // untested.
        ASSERT_NE(QGuiApplication::platformName(), "xcb");
    }
};

TEST_F(HotkeyCenterPortalBusTest, BindsTheStoredShortcutAndActivationRunsItExceptWhileSuspended) {
    MockService portal(test::templatePath(QStringLiteral("global_shortcuts")), Bus::Session,
                       QStringLiteral("org.freedesktop.portal.Desktop"));
    ASSERT_TRUE(portal.isRunning());
    HotkeyCenter center;
    int runs = 0;
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [&] { ++runs; }));
    ASSERT_TRUE(test::waitUntil([&] { return oneBoundSession(portal); }));
    // Bound by value: sessions() returns a temporary map that is gone after this statement, while
    // the path and the triggers are used further down.
    const auto [first, bound] = *sessions(portal).begin();
    EXPECT_EQ(bound, (std::map<QString, QString>{{"toggle", "CTRL+ALT+LOGO+w"}}));

    activate(portal, first, QStringLiteral("toggle"));
    ASSERT_TRUE(test::waitUntil([&] { return runs == 1; }));
    activate(portal, first, QStringLiteral("other"));

    // Suspended, the desktop holds no shortcut of ours, so the recorder gets the keys.
    center.suspend();
    // The mock sees the session close only some time after suspend(), so the next press is sent
    // once the old path no longer names an open session.
    ASSERT_TRUE(test::waitUntil([&] { return sessions(portal).empty(); }));
    activate(portal, first, QStringLiteral("toggle"));

    center.resume();
    ASSERT_TRUE(test::waitUntil([&] { return oneBoundSession(portal); }));
    // The same token every time, so the desktop keeps the keys under one component of ours.
    const QString second = sessions(portal).begin()->first;
    EXPECT_EQ(second, first);
    activate(portal, second, QStringLiteral("toggle"));
    ASSERT_TRUE(test::waitUntil([&] { return runs == 2; }));
    EXPECT_EQ(runs, 2); // neither the other id nor the press while suspended ran it

    center.unregister("toggle");
    // "toggle" was the only shortcut, so unregistering it must close the session too, not leave an
    // empty one open.
    EXPECT_TRUE(test::waitUntil([&] { return sessions(portal).empty(); }));
}

TEST_F(HotkeyCenterPortalBusTest, TriggersNameModifiersAndTheKeyOfItsPosition) {
    struct Case {
        quint32 evdev;
        Qt::KeyboardModifiers modifiers;
        const char* trigger;
    };
    // The numbers are Linux evdev codes, not X keycodes: 17 is the W position, 16 is Q, 63 is F5
    // and 57 is space. The key name stays lower case even with Shift, so 16 with Control and Shift
    // gives "CTRL+SHIFT+q", and a key without modifiers gets no leading plus.
    const Case cases[] = {
        {17, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, "CTRL+ALT+LOGO+w"},
        {16, Qt::ControlModifier | Qt::ShiftModifier, "CTRL+SHIFT+q"},
        {63, Qt::NoModifier, "F5"},
        {57, Qt::MetaModifier, "LOGO+space"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortalGlobalShortcuts::trigger(c.evdev, c.modifiers), QString::fromLatin1(c.trigger))
            << c.trigger;
}

using Outcome = HotkeyRegistering::Outcome;

// The outcomes a centre reports, last one last.
struct Outcomes {
    std::vector<Outcome> seen;
    // The handler captures this, so the object has to stay where it was built: a copy would
    // receive none of the later reports.
    explicit Outcomes(HotkeyCenter& center) {
        center.setOutcomeHandler([this](const QString& name, const Outcome& o) {
            if (name == QStringLiteral("toggle")) seen.push_back(o);
        });
    }
    // False until the first report arrives, so it can be polled from the start.
    bool last(Outcome::State state) const { return !seen.empty() && seen.back().state == state; }
};

TEST_F(HotkeyCenterPortalBusTest, WithoutThePortalTheShortcutIsNotAvailable) {
    HotkeyCenter center;
    Outcomes outcomes(center);
    // Nothing waits for the bus: the answer comes after the registration returned.
    ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [] {}));
    ASSERT_TRUE(test::waitUntil([&] { return outcomes.last(Outcome::State::unavailable); }, 10000));
    // Known by now, a new registration fails at once.
    EXPECT_EQ(failureKind(center.registerShortcut(defaultShortcut, "toggle", [] {})),
              Error::Kind::unavailable);
}

TEST_F(HotkeyCenterPortalBusTest, WhatTheDesktopListsAsBoundDecidesNotItsAnswersCode) {
    struct Case {
        const char* name;
        QJsonObject parameters;
        Outcome expected;
    };
    // The first two rows must end alike: an answer code of 2 does not count as a failure when the
    // shortcut is listed as bound. Only the cancelled request, which leaves nothing bound, is
    // refused, and it carries no trigger.
    const Case cases[] = {
        {"binds and answers 0", {}, {Outcome::State::bound, QStringLiteral("CTRL+ALT+LOGO+w")}},
        {"binds and answers 2, as GNOME 48",
         {{QStringLiteral("bind_code"), 2}},
         {Outcome::State::bound, QStringLiteral("CTRL+ALT+LOGO+w")}},
        {"the user cancels", {{QStringLiteral("refuse"), true}}, {Outcome::State::refused, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MockService portal(test::templatePath(QStringLiteral("global_shortcuts")), Bus::Session,
                           QStringLiteral("org.freedesktop.portal.Desktop"), c.parameters);
        ASSERT_TRUE(portal.isRunning());
        HotkeyCenter center;
        Outcomes outcomes(center);
        ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [] {}));
        // Pending is reported first, so waiting for just any outcome would stop before the desktop
        // has answered.
        ASSERT_TRUE(test::waitUntil(
            [&] { return !outcomes.seen.empty() && !outcomes.last(Outcome::State::pending); }, 10000));
        EXPECT_EQ(outcomes.seen.back(), c.expected);
        EXPECT_EQ(outcomes.seen.front().state, Outcome::State::pending);
    }
}

TEST_F(HotkeyCenterPortalBusTest, ARelaunchFindsTheShortcutBoundAndAsksForNothingAnew) {
    // The mock is created outside the loop and so keeps its bindings across both launches, while
    // each pass builds and destroys its own HotkeyCenter. Its call record adds up as well: one
    // BindShortcuts after the first pass must still be one after the second.
    MockService portal(test::templatePath(QStringLiteral("global_shortcuts")), Bus::Session,
                       QStringLiteral("org.freedesktop.portal.Desktop"));
    ASSERT_TRUE(portal.isRunning());
    const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        HotkeyCenter center;
        Outcomes outcomes(center);
        ASSERT_TRUE(center.registerShortcut(defaultShortcut, "toggle", [] {}));
        ASSERT_TRUE(test::waitUntil([&] { return outcomes.last(Outcome::State::bound); }, 10000));
        // The first launch binds; the second lists what is bound and leaves it.
        EXPECT_EQ(portal.recordedCalls(desktopPath, QStringLiteral("BindShortcuts")).size(), 1u);
        // Each session came with the shortcuts, as KDE binds them from there.
        for (const auto& created : portal.recordedCalls(desktopPath, QStringLiteral("CreateSession")))
            EXPECT_TRUE(qdbus_cast<QVariantMap>(created.args.value(0)).contains(QStringLiteral("shortcuts")));
    }
}

} // namespace

// Last: from here on the bus can start a portal.
TEST_F(HotkeyCenterPortalBusTest, APortalTheBusStartsOnDemandIsOffered) {
    const QString dir = qEnvironmentVariable("VELLMORA_TEST_SERVICE_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "run under run-with-services --service-dir";
    QFile file(dir + QStringLiteral("/org.freedesktop.portal.Desktop.service"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bus does not run Exec through a shell, so sh is named explicitly to expand the variable.
    // DBUS_STARTER_ADDRESS is the address of the bus that starts the service; passing it on as the
    // session address puts the mock on this private bus.
    file.write("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/sh -c "
               "'DBUS_SESSION_BUS_ADDRESS=$DBUS_STARTER_ADDRESS exec /usr/bin/python3 -m dbusmock --session "
               "--template " +
               test::templatePath(QStringLiteral("global_shortcuts")).toUtf8() + "'\n");
    // Closing flushes the buffered text, so the bus can't read a half-written service file.
    file.close();
    std::optional<bool> offered;
    QObject context;
    PortalGlobalShortcuts::askOffered(QDBusConnection::sessionBus(), &context,
                                      [&](bool yes) { offered = yes; });
    // The result is not asserted here, so that the file is removed even after a timeout. In that
    // case offered is still empty, which differs from true, and the check at the end fails.
    test::waitUntil([&] { return offered.has_value(); }, 20000);
    file.remove(); // a later run starts without it
    EXPECT_EQ(offered, true);
}
