// SPDX-License-Identifier: MIT
// Debian's own xdg-desktop-portal with its GTK backend, as on GNOME before 48: it runs, but its backend
// has no global shortcuts, so the portal does not offer them.
#include "Platform/PortalGlobalShortcuts.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace {
// What the portal answers, asked without waiting; none when it does not answer in time.
std::optional<bool> offered() {
    std::optional<bool> answer;
    QObject context;
    PortalGlobalShortcuts::askOffered(QDBusConnection::sessionBus(), &context,
                                      [&](bool yes) { answer = yes; });
    test::waitUntil([&] { return answer.has_value(); }, 10000);
    return answer;
}
} // namespace

TEST(PortalGlobalShortcutsX11Test, APortalWhoseBackendHasNoShortcutsDoesNotOfferThem) {
    ASSERT_TRUE(test::servicesRunning());
    const QString backendProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk");
    ASSERT_TRUE(QFile::exists(backendProgram)) << "install xdg-desktop-portal-gtk";
    ASSERT_TRUE(QFile::exists(test::PortalFrontend::programPath)) << "install xdg-desktop-portal";
    EXPECT_EQ(offered(), false); // no portal at all
    test::DesktopProgram backend(backendProgram, QStringLiteral("org.freedesktop.impl.portal.desktop.gtk"));
    // Only the GTK backend, whatever else the machine has installed (KDE's has shortcuts).
    test::PortalFrontend portal({QStringLiteral("gtk")});
    ASSERT_TRUE(backend.running());
    ASSERT_TRUE(portal.running()) << portal.missing().join(u' ').toStdString();
    // It answers for what its backend does have.
    auto get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("version")});
    ASSERT_EQ(QDBusConnection::sessionBus().call(get, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(offered(), false);
}
