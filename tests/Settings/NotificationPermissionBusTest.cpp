// SPDX-License-Identifier: MIT
#include "Blocks/PermissionAuthority.h"
#include "Blocks/PermissionCard.h"
#include "TestSupport.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Asks for the notification permission with and without a server owning
// org.freedesktop.Notifications on the session bus. The callback writes into a local, so askOnce()
// waits for it before returning; after three seconds it returns an empty optional, which equals no
// status and so fails the comparison.
std::optional<PermissionStatus> askOnce() {
    QObject context;
    std::optional<PermissionStatus> answer;
    PermissionAuthority::system().currentStatus(Permission::notifications, &context,
                                                [&](PermissionStatus s) { answer = s; });
    test::waitUntil([&] { return answer.has_value(); }, 3000);
    return answer;
}

} // namespace

TEST(NotificationPermission, grantedWhileAServerOwnsTheNameElseUnavailable) {
    ASSERT_TRUE(test::servicesRunning());
    // Holds only while nothing else on this bus owns the name, which is why it is asked before the
    // mock starts.
    EXPECT_EQ(askOnce(), PermissionStatus::unavailable);
    {
        test::MockService server(QStringLiteral("notification_daemon"), test::Bus::Session,
                                 QStringLiteral("org.freedesktop.Notifications"));
        ASSERT_TRUE(server.isRunning());
        EXPECT_EQ(askOnce(), PermissionStatus::granted);

        // The card follows the server while on screen.
        PermissionCard card(Permission::notifications, QStringLiteral("Warns you."));
        card.show();
        ASSERT_TRUE(test::waitUntil([&] { return card.status() == PermissionStatus::granted; }, 3000));
        EXPECT_EQ(card.shownBadgeText(), QStringLiteral("Allowed"));
        // Stopped while the card is visible, so the card has to notice the loss itself.
        server.stop();
        EXPECT_TRUE(test::waitUntil([&] { return card.status() == PermissionStatus::unavailable; }, 3000));
        EXPECT_EQ(card.shownBadgeText(), QStringLiteral("No notification service running"));
    }
    EXPECT_EQ(askOnce(), PermissionStatus::unavailable);
}
