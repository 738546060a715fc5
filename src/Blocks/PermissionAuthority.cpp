// SPDX-License-Identifier: MIT
#include "Blocks/PermissionAuthority.h"

#include "Base/Log.h"
#include "Platform/DesktopNotificationSettings.h"

#include <QDBusConnection>

namespace {

// Notifications work while a notification server is there to show them, and cannot be had without one;
// nothing on this desktop asks the user first, so a request is answered at once. An X11 desktop gates neither
// accessibility nor screen capture.
class DesktopPermissions : public PermissionAuthority {
  public:
    void currentStatus(Permission permission, QObject* context,
                       std::function<void(PermissionStatus)> done) override {
        if (permission != Permission::notifications) return done(PermissionStatus::granted);
        DesktopNotificationSettings::isServerPresent(
            QDBusConnection::sessionBus(), context, [done = std::move(done)](bool present) {
                done(present ? PermissionStatus::granted : PermissionStatus::unavailable);
            });
    }
    void request(Permission, QObject*, std::function<void()> done) override { done(); }
    void openSettings(Permission permission) override {
        if (permission != Permission::notifications) return;
        if (!DesktopNotificationSettings::openSettings())
            qCInfo(Log::ui, "No notification settings to open on this desktop");
    }
};

} // namespace

PermissionAuthority& PermissionAuthority::system() {
    static DesktopPermissions authority;
    return authority;
}
