// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/CPULoad.h"
#include "Engine/NetworkCounters.h"
#include "Engine/PowerSourceMonitor.h"
#include "Engine/RepeatingTimer.h"
#include "Engine/Sensors.h"
#include "Platform/ProcessApps.h"

#include <QDBusConnection>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>

class ClockSetWatcher;
class DesktopEntries;
class InotifyWatcher;
class PowerProfilesClient;
class ProcessAppsScanner;
class QTimer;
class SleepWatcher;
class SystemdUserUnits;
class TimeZoneWatcher;
class UdevMonitor;
class X11ActiveWindow;

// The one Sensors: current values from the system's notices, and the two samplers.
class SystemSensors final : public Sensors {
    Q_OBJECT
  public:
    // Where every reading comes from; tests point these at fixture trees and private buses.
    struct Environment {
        QString procRoot = QStringLiteral("/proc");
        QString sysRoot = QStringLiteral("/sys");
        QString etcDir = QStringLiteral("/etc");
        QString appSliceDir; // the user's app.slice cgroup folder
        QStringList applicationDirs;
        QDBusConnection systemBus = QDBusConnection::systemBus();
        QDBusConnection sessionBus = QDBusConnection::sessionBus();
        uid_t uid = 0;
        bool useX11 = true;          // the frontmost app comes from X11 only
        bool useDeviceEvents = true; // libudev monitors
        bool useClockSetEvents = true;

        static Environment standard();
    };

    SystemSensors();
    explicit SystemSensors(Environment environment);
    ~SystemSensors() override;

    // Read from /proc on a worker from the first time it is asked (without an app rule the launch scans
    // nothing), and kept current by launch and exit notices and the rescan; until the first scan is in,
    // the set is empty.
    const QSet<QString>& runningApps() const override;
    const std::optional<QString>& frontmostApp() const override;
    bool hasExternalDisplay() const override { return externalDisplay; }
    bool isLowPowerModeEnabled() const override { return lowPowerMode; }
    PowerState powerState() const override { return monitor.state(); }
    // Only an X11 session tells; a Wayland compositor keeps it to itself.
    bool tellsFrontmostApp() const override { return x11 != nullptr; }

    void start() override;
    void setNetworkSampling(bool on) override;
    void setCPUSampling(bool on) override;
    void setAppScanning(bool on) override;

    bool isNetworkSampling() const { return networkTimer.isRunning(); }
    bool isCPUSampling() const { return cpuTimer.isRunning(); }
    bool isRescanningApps() const { return appTimer.isRunning(); }
    // Whether a read of the running apps is under way on the worker.
    bool isReadingApps() const;
    // How often /proc is read again while that is needed.
    static constexpr double appRescanInterval = 4.0;
    const std::optional<NetworkCounters::Sample>& lastNetworkSample() const { return lastNetwork; }
    const std::optional<CPULoad::Ticks>& lastCPUTicks() const { return lastCPU; }

    // The sampler ticks, public so a test can drive them without waiting ten seconds.
    void sampleNetwork();
    void sampleCPU();
    // The rescan tick: tells of a launch or an exit it finds.
    void rescanApps();
    // How long the installed entries stay quiet before they are read again.
    static constexpr int entriesSettleMs = 500;

  private:
    // After a launch or exit notice: the event follows once the apps are read. Processes in the excluded
    // unit are left out: the unit is reported gone while /proc may still list them.
    void refreshRunningApps(const std::optional<QString>& excludingUnit = std::nullopt);
    void appUnitAdded();
    void scanApps(const std::optional<QString>& excludingUnit) const;
    void appsScanned(const ProcessApps::Changes& changes, bool allInAppUnits,
                     const std::shared_ptr<const DesktopEntries>& newEntries, bool morePending);
    void watchEntries() const;
    void watchEntryFolder(const QString& folder, int depth) const;
    bool detectExternalDisplay() const;
    bool readLowPowerMode() const;
    std::optional<QString> readFrontmostApp() const;
    // The installed entries and the process reader, built on first use.
    ProcessApps* processApps() const;
    void send(const SensorEvent& event);

    void observeApplications();
    void observeCgroups();
    void observeFrontmost();
    void observeWake();
    void observeDisplays();
    void observeClock();
    void observeLowPowerMode();
    void updateAppRescan();

    Environment env;
    QSet<QString> apps;
    mutable bool appsAsked = false; // someone read the running apps: notices and rescans scan from then on
    bool appsScanned_ = false;      // a scan's answer is in
    bool lastScanAllInAppUnits = false;
    bool noticePending = false; // a notice waits for its scan before it is told
    bool changedSinceEvent = false;
    mutable std::optional<QString> frontmost;
    mutable bool frontmostStale = true;
    bool externalDisplay = false;
    bool lowPowerMode = false;
    PowerSourceMonitor monitor;
    RepeatingTimer networkTimer;
    RepeatingTimer cpuTimer;
    RepeatingTimer appTimer;
    bool appRuleEnabled = false;
    bool appUnitEvents = false; // unit or cgroup notices of app units arrive
    std::optional<NetworkCounters::Sample> lastNetwork;
    std::optional<CPULoad::Ticks> lastCPU;
    bool isStarted = false;

    mutable std::shared_ptr<const DesktopEntries> entries; // the frontmost app's, or the scanner's latest
    mutable std::unique_ptr<ProcessApps> processes;        // the frontmost app's reader
    mutable std::unique_ptr<ProcessAppsScanner> scanner;
    mutable std::unique_ptr<InotifyWatcher> entryFolders;
    mutable std::unique_ptr<QTimer> entriesSettle;
    std::unique_ptr<SystemdUserUnits> units;
    std::unique_ptr<InotifyWatcher> cgroups;
    std::unique_ptr<X11ActiveWindow> x11;
    std::unique_ptr<SleepWatcher> sleep;
    std::unique_ptr<UdevMonitor> drm;
    std::unique_ptr<QTimer> displayDebounce;
    std::unique_ptr<ClockSetWatcher> clockSet;
    std::unique_ptr<TimeZoneWatcher> timeZone;
    std::unique_ptr<PowerProfilesClient> powerProfiles;
};
