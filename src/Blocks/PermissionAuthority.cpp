// SPDX-License-Identifier: MIT
#include "Blocks/PermissionAuthority.h"

#include "Platform/DesktopNotificationSettings.h"

#include <QDBusConnection>

namespace {

// Notifications work while a notification server is there to show them, and cannot be had without one.
class DesktopPermissions : public PermissionAuthority {
  public:
    void currentStatus(Permission, QObject* context, std::function<void(PermissionStatus)> done) override {
        DesktopNotificationSettings::isServerPresent(
            QDBusConnection::sessionBus(), context, [done = std::move(done)](bool present) {
                done(present ? PermissionStatus::granted : PermissionStatus::unavailable);
            });
    }
};

} // namespace

PermissionAuthority& PermissionAuthority::system() {
    static DesktopPermissions authority;
    return authority;
}
