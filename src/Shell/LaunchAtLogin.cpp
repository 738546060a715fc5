// SPDX-License-Identifier: MIT
#include "Shell/LaunchAtLogin.h"

#include "Base/Log.h"
#include "Platform/AutostartEntry.h"
#include "Platform/Identity.h"

namespace {
// The installed program that runs now.
AutostartEntry mainApp() {
    return AutostartEntry::forRunningProgram(QString::fromLatin1(Identity::desktopId));
}
} // namespace

void setLaunchAtLogin(bool enabled) {
    // Built anew on each call, as is the one for the status, so no state is kept between setting
    // and reading.
    const AutostartEntry entry = mainApp();
    const auto changed = enabled ? entry.enable() : entry.disable();
    // The result is not passed on; a caller that must know whether the change took effect has to
    // read the status afterwards.
    if (!changed)
        qCCritical(Log::app, "Could not change the autostart entry: %s",
                   qUtf8Printable(changed.error().message));
}

AutostartStatus launchAtLoginStatus() {
    // Translates the platform's status into the engine's type. The value notRegistered leaves the
    // switch for the return below.
    switch (mainApp().status()) {
    case AutostartEntry::Status::enabled:
        return AutostartStatus::enabled;
    case AutostartEntry::Status::notFound:
        return AutostartStatus::notFound;
    case AutostartEntry::Status::notRegistered:
        break;
    }
    return AutostartStatus::notRegistered;
}

AutostartAccess systemAutostart() {
    AutostartAccess access;
    access.status = launchAtLoginStatus;
    access.setLaunchAtLogin = setLaunchAtLogin;
    return access;
}
