// SPDX-License-Identifier: MIT
#include "Engine/SystemSensors.h"

#include "Base/Log.h"
#include "Platform/AppUnit.h"
#include "Platform/ClockSetWatcher.h"
#include "Platform/DesktopEntries.h"
#include "Platform/DrmConnectors.h"
#include "Platform/GraphicalSession.h"
#include "Platform/InotifyWatcher.h"
#include "Platform/PowerProfilesClient.h"
#include "Platform/ProcessApps.h"
#include "Platform/ProcessAppsScanner.h"
#include "Platform/SleepWatcher.h"
#include "Platform/SystemdUserUnits.h"
#include "Platform/TimeZoneWatcher.h"
#include "Platform/UdevMonitor.h"
#include "Platform/X11ActiveWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Holds the current readings of the desktop and turns system notices into sensor events. start
// takes the first readings and connects the sources; after that a notice renews a reading, or
// marks it stale, before its event is sent. Running apps take a longer way: a notice asks the
// scanner for a scan, and appsScanned merges the answer into the set and sends the event. The
// network and CPU samplers run only while switched on and compare two readings. A source that
// cannot start is logged and the others go on.
constexpr double samplingInterval = 10.0;
constexpr int displayDebounceMs = 500;
const QString powerSaver = QStringLiteral("power-saver");

// A source of events that could not be followed: the sensors go on without it.
void warnIfUnavailable(const Result<void>& started, const char* events) {
    if (!started) qCWarning(Log::sensors, "%s unavailable: %s", events, qPrintable(started.error().message));
}
} // namespace

SystemSensors::Environment SystemSensors::Environment::standard() {
    Environment e;
    e.uid = ::getuid();
    const QString user = QString::number(e.uid);
    e.appSliceDir =
        QStringLiteral("/sys/fs/cgroup/user.slice/user-%1.slice/user@%1.service/app.slice").arg(user);
    e.applicationDirs = DesktopEntries::standardDirs();
    // Under Wayland the X server is XWayland, whose active window covers X11 clients only: no answer at
    // all is better than a wrong one.
    e.useX11 = !GraphicalSession::isWayland();
    return e;
}

SystemSensors::SystemSensors() : SystemSensors(Environment::standard()) {}

// The monitor is built from env, not from the parameter, which has been moved from by then. This
// relies on env being declared ahead of monitor in the class.
SystemSensors::SystemSensors(Environment environment)
    : env(std::move(environment)), monitor(env.systemBus, env.sysRoot, env.useDeviceEvents) {}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the full types.
SystemSensors::~SystemSensors() = default;

void SystemSensors::send(const SensorEvent& event) {
    emit sensorEvent(event);
}

void SystemSensors::start() {
    if (isStarted) return;
    // Set ahead of the rest: until it is true, runningApps starts no scan, frontmostApp reads
    // nothing and updateAppRescan keeps its timer off.
    isStarted = true;

    if (env.useX11) {
        x11 = std::make_unique<X11ActiveWindow>();
        // Wayland or no display: the frontmost app stays unknown.
        if (const auto started = x11->start(); !started) {
            qCDebug(Log::sensors, "No frontmost application: %s", qPrintable(started.error().message));
            // A null x11 is how the other methods know that the frontmost app cannot be told.
            x11.reset();
        }
    }
    // Must exist before readLowPowerMode, which answers false without it, and before
    // observeLowPowerMode, which uses it unchecked.
    powerProfiles = std::make_unique<PowerProfilesClient>(env.systemBus);

    externalDisplay = detectExternalDisplay();
    lowPowerMode = readLowPowerMode();

    observeApplications();
    observeFrontmost();
    observeWake();
    observeDisplays();
    observeClock();
    observeLowPowerMode();

    connect(&monitor, &PowerSourceMonitor::changed, this, [this] { send(SensorEvent::powerChanged()); });
    monitor.start();
    // An app rule may have been switched on before the start, when the rescan was still held back.
    updateAppRescan();
    qCDebug(Log::sensors, "Sensors started");
}

// The pending flag makes the event follow even if the scan finds the set unchanged; a plain rescan
// does not set it.
void SystemSensors::refreshRunningApps(const std::optional<QString>& excludingUnit) {
    noticePending = true;
    scanApps(excludingUnit);
}

void SystemSensors::appUnitAdded() {
    // A desktop moves what it launched into the new unit just after the start, maybe after the
    // process was first read.
    if (scanner) scanner->recheckUnits();
}

// The first call after the start only asks for a scan and returns the set as it stands; the answer
// comes later through appsScanned. A call before the start does not count as asked, so the next
// one can still begin the scan.
const QSet<QString>& SystemSensors::runningApps() const {
    if (!appsAsked && isStarted) {
        appsAsked = true;
        scanApps(std::nullopt);
    }
    return apps;
}

bool SystemSensors::isReadingApps() const {
    return scanner && scanner->isBusy();
}

void SystemSensors::scanApps(const std::optional<QString>& excludingUnit) const {
    appsAsked = true;
    if (!scanner) {
        // The const readers get here too, but the scan's answer changes the set, so its receiver
        // has to be non-const.
        auto* self = const_cast<SystemSensors*>(this);
        scanner = std::make_unique<ProcessAppsScanner>(env.procRoot, env.applicationDirs, env.uid);
        connect(scanner.get(), &ProcessAppsScanner::scanned, self,
                [self](const ProcessAppsScanner::Result& r) {
                    self->appsScanned(r.changes, r.allInAppUnits, r.entries, r.morePending);
                });
        // Comes after the scanner is stored, because the settle timer set up there calls it
        // without a check.
        watchEntries();
    }
    scanner->requestScan(excludingUnit);
}

void SystemSensors::appsScanned(const ProcessApps::Changes& changes, bool allInAppUnits,
                                const std::shared_ptr<const DesktopEntries>& newEntries, bool morePending) {
    // Removal goes first, so an app listed as both removed and added stays in the set.
    apps -= changes.removed;
    apps += changes.added;
    // Carried over from scan to scan: if one finds a new app but another scan is to follow, and
    // that one finds nothing, the event is still sent after the second.
    changedSinceEvent = changedSinceEvent || !changes.isEmpty();
    appsScanned_ = true;
    lastScanAllInAppUnits = allInAppUnits;
    if (newEntries) {
        // The frontmost app is read against the same entries from now on.
        entries = newEntries;
        // The reader was built with a bare pointer to the previous entries, which may be gone now;
        // processApps builds a new one when needed.
        processes.reset();
    }
    // A scan that another follows at once is not the answer to the latest notice yet.
    if (!morePending && (changedSinceEvent || noticePending)) {
        // Both flags are cleared before the event goes out, so a notice raised while it is handled
        // is not wiped.
        changedSinceEvent = false;
        noticePending = false;
        send(SensorEvent::runningAppsChanged());
    }
    // This scan may have shown whether all apps sit in app units, which decides if the rescan is
    // needed.
    updateAppRescan();
}

void SystemSensors::watchEntries() const {
    entryFolders = std::make_unique<InotifyWatcher>();
    entriesSettle = std::make_unique<QTimer>();
    entriesSettle->setSingleShot(true);
    entriesSettle->setInterval(entriesSettleMs);
    // A package manager writes many files at once: the entries are read again once it is done.
    QObject::connect(entriesSettle.get(), &QTimer::timeout, [this] { scanner->requestReindex(); });
    QObject::connect(entryFolders.get(), &InotifyWatcher::entryChanged,
                     [this](const QString& folder, const QString& name, uint32_t mask) {
                         const QString path = folder + QLatin1Char('/') + name;
                         // Finds the application folder the event belongs to. The added slash
                         // keeps "/a/apps-old" from passing as part of "/a/apps".
                         const auto root = std::find_if(
                             env.applicationDirs.begin(), env.applicationDirs.end(), [&](const QString& dir) {
                                 return folder == dir || folder.startsWith(dir + QLatin1Char('/'));
                             });
                         // inotify does not watch sub-folders by itself, so a folder made here or
                         // moved in needs a watch of its own.
                         const bool created = (mask & IN_ISDIR) && (mask & (IN_CREATE | IN_MOVED_TO));
                         if (root == env.applicationDirs.end()) {
                             // The parent of a folder that was missing: only that folder's arrival counts.
                             if (!created || !env.applicationDirs.contains(path)) return;
                             watchEntryFolder(path, 0);
                         } else if (created) {
                             // The depth is the number of slashes after the root: with root
                             // "/a/apps", "/a/apps/x" gives 1 and "/a/apps/x/y" gives 2, the same
                             // as the walk in watchEntryFolder counts.
                             watchEntryFolder(path, int(path.mid(root->size()).count(QLatin1Char('/'))));
                         }
                         // Starting a running timer begins its wait anew, so the entries are read
                         // once no event has come for the whole interval.
                         entriesSettle->start();
                     });
    for (const QString& dir : env.applicationDirs) {
        if (QFileInfo(dir).isDir()) {
            watchEntryFolder(dir, 0);
            continue;
        }
        // Not there yet (a first user entry makes ~/.local/share/applications): its parent tells.
        const QString parent = QFileInfo(dir).path();
        if (QFileInfo(parent).isDir())
            (void)entryFolders->addWatch(parent, IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    }
}

void SystemSensors::watchEntryFolder(const QString& folder, int depth) const {
    // The entries are read a few sub-folders deep; so are they watched.
    constexpr int maximumDepth = 4;
    // IN_CLOSE_WRITE is needed beside IN_CREATE: a new file is reported as created before its
    // content is written.
    constexpr uint32_t changes =
        IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB;
    if (const auto watched = entryFolders->addWatch(folder, changes); !watched) {
        qCDebug(Log::sensors, "%s", qPrintable(watched.error().message));
        return;
    }
    // A folder at depth 4 is still watched itself; its sub-folders are not.
    if (depth >= maximumDepth) return;
    // Listed only after the watch is set, so a sub-folder made in between is either listed here or
    // reported as an event.
    for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        watchEntryFolder(folder + QLatin1Char('/') + sub, depth + 1);
}

// Read on demand: a window change only marks the value stale, so several changes with no reader in
// between cost one read. Before the start the value stays empty and stale.
const std::optional<QString>& SystemSensors::frontmostApp() const {
    if (frontmostStale && isStarted) {
        frontmost = readFrontmostApp();
        frontmostStale = false;
    }
    return frontmost;
}

// Uses the entries the scanner last delivered, if there are some, and otherwise builds them here.
// The reader keeps a bare pointer to them, so replacing entries means dropping the reader as well.
ProcessApps* SystemSensors::processApps() const {
    if (!entries) entries = std::make_shared<const DesktopEntries>(env.applicationDirs);
    if (!processes) processes = std::make_unique<ProcessApps>(env.procRoot, entries.get(), env.uid);
    return processes.get();
}

bool SystemSensors::detectExternalDisplay() const {
    return DrmConnectors::hasExternalDisplay(env.sysRoot);
}

bool SystemSensors::readLowPowerMode() const {
    return powerProfiles && powerProfiles->activeProfile() == powerSaver;
}

// Tries the window's hints in turn: the GTK application id, the KDE desktop file, the process,
// then the window class and instance. The first that gives an id wins; with none the app is
// unknown.
std::optional<QString> SystemSensors::readFrontmostApp() const {
    if (!x11) return std::nullopt;
    const auto hints = x11->activeWindow();
    if (!hints) return std::nullopt;
    if (hints->gtkApplicationId) return hints->gtkApplicationId;
    if (hints->kdeDesktopFile) {
        QString id = *hints->kdeDesktopFile;
        // The suffix has 8 characters: "editor.desktop" becomes "editor". A bare ".desktop" leaves
        // nothing and falls through to the next hints.
        if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
        if (!id.isEmpty()) return id;
    }
    const ProcessApps* reader = processApps(); // builds the entries' index too
    if (hints->pid)
        if (auto id = reader->appForProcess(*hints->pid)) return id;
    // The call to processApps above has made sure that entries is set.
    for (const QString& wmClass : {hints->wmClass, hints->wmInstance})
        if (!wmClass.isEmpty())
            if (auto id = entries->idForWindowClass(wmClass)) return id;
    return std::nullopt;
}

void SystemSensors::observeApplications() {
    units = std::make_unique<SystemdUserUnits>(env.sessionBus);
    connect(units.get(), &SystemdUserUnits::unitChanged, this, [this](const QString& unit, bool added) {
        if (!AppUnit::parse(unit)) return;
        if (added) appUnitAdded();
        // A unit that went away is named to the scan, so that its last processes are not counted;
        // a new one excludes nothing.
        refreshRunningApps(added ? std::nullopt : std::optional<QString>(unit));
    });
    // Without a user manager the app units still show as folders of the app.slice cgroup. Those are
    // watched until the manager takes the subscription, so no launch goes unseen while it is asked.
    connect(units.get(), &SystemdUserUnits::subscribed, this, [this] {
        // With both sources on, one launch would be told twice.
        cgroups.reset();
        appUnitEvents = true;
        updateAppRescan();
    });
    connect(units.get(), &SystemdUserUnits::refused, this, [this](const QString& why) {
        qCDebug(Log::sensors, "No user manager: %s", qPrintable(why));
        // True while the cgroup folders are watched, as they then stand in for the manager; the
        // message is for having neither.
        if (!appUnitEvents)
            qCInfo(Log::sensors, "No app unit events; running applications are read from /proc while a rule "
                                 "needs them");
    });
    if (const auto asked = units->start(); !asked)
        qCDebug(Log::sensors, "No user manager: %s", qPrintable(asked.error().message));
    observeCgroups();
}

void SystemSensors::observeCgroups() {
    cgroups = std::make_unique<InotifyWatcher>();
    // IN_ONLYDIR is no event but a condition: the watch is refused if the path is not a folder.
    const uint32_t sliceEvents = IN_CREATE | IN_DELETE | IN_ONLYDIR;
    const auto watchSlice = [this](const QString& folder) {
        // A slice can go again before it is watched.
        if (const auto watched = cgroups->addWatch(folder, sliceEvents); !watched)
            qCDebug(Log::sensors, "%s", qPrintable(watched.error().message));
    };
    connect(cgroups.get(), &InotifyWatcher::entryChanged, this,
            [this, watchSlice](const QString& folder, const QString& name, uint32_t mask) {
                // App units can sit in a nested slice, and a watch covers only the direct entries
                // of its folder, so a new slice gets its own.
                if (name.endsWith(QLatin1String(".slice")) && (mask & IN_CREATE)) {
                    watchSlice(folder + QLatin1Char('/') + name);
                    return;
                }
                if (!AppUnit::parse(name)) return;
                if (!(mask & IN_DELETE)) appUnitAdded();
                refreshRunningApps(mask & IN_DELETE ? std::optional<QString>(name) : std::nullopt);
            });
    // On failure appUnitEvents is not set here, so an enabled app rule keeps the timed rescan
    // running unless the user manager takes the subscription.
    if (const auto watched = cgroups->addWatch(env.appSliceDir, sliceEvents); !watched) {
        qCDebug(Log::sensors, "The app slice cannot be watched: %s", qPrintable(watched.error().message));
        return;
    }
    appUnitEvents = true;
    // Slices that already exist give no create event. They are listed after the parent is watched,
    // so one made in between is not missed.
    for (const QString& slice : QDir(env.appSliceDir).entryList({QStringLiteral("*.slice")}, QDir::Dirs))
        watchSlice(env.appSliceDir + QLatin1Char('/') + slice);
}

void SystemSensors::observeFrontmost() {
    if (!x11) return;
    connect(x11.get(), &X11ActiveWindow::activeWindowChanged, this, [this] {
        // Marked before the event is sent, so a receiver that asks for the frontmost app gets a
        // new reading.
        frontmostStale = true;
        send(SensorEvent::frontmostAppChanged());
    });
}

void SystemSensors::observeWake() {
    sleep = std::make_unique<SleepWatcher>(env.systemBus);
    // A resume is told as a clock change, since the wall clock moved on while the machine slept.
    connect(sleep.get(), &SleepWatcher::resumed, this, [this] { send(SensorEvent::clockChanged()); });
    warnIfUnavailable(sleep->start(), "Resume events");
}

void SystemSensors::observeDisplays() {
    // Without device events the value read at the start stays.
    if (!env.useDeviceEvents) return;
    displayDebounce = std::make_unique<QTimer>();
    displayDebounce->setSingleShot(true);
    displayDebounce->setInterval(displayDebounceMs);
    QObject::connect(displayDebounce.get(), &QTimer::timeout, [this] {
        externalDisplay = detectExternalDisplay();
        send(SensorEvent::displaysChanged());
    });
    drm = std::make_unique<UdevMonitor>("drm", this);
    // A dock sends a burst of events; one re-test after the burst is enough.
    connect(drm.get(), &UdevMonitor::deviceChanged, this, [this] { displayDebounce->start(); });
    warnIfUnavailable(drm->start(), "Display events");
}

void SystemSensors::observeClock() {
    if (env.useClockSetEvents) {
        clockSet = std::make_unique<ClockSetWatcher>(ClockSetWatcher::realtimeNow, this);
        connect(clockSet.get(), &ClockSetWatcher::clockSet, this,
                [this] { send(SensorEvent::clockChanged()); });
        warnIfUnavailable(clockSet->start(), "Clock changes");
    }
    timeZone = std::make_unique<TimeZoneWatcher>(env.etcDir, env.systemBus);
    // A new zone changes local time though the clock itself was not set, so it is told by the same
    // event.
    connect(timeZone.get(), &TimeZoneWatcher::zoneChanged, this,
            [this] { send(SensorEvent::clockChanged()); });
    warnIfUnavailable(timeZone->start(), "Time-zone changes");
}

void SystemSensors::observeLowPowerMode() {
    connect(powerProfiles.get(), &PowerProfilesClient::changed, this, [this] {
        lowPowerMode = readLowPowerMode();
        send(SensorEvent::lowPowerModeChanged());
    });
    // Called after the connection is made, so a change reported from here on finds its receiver.
    powerProfiles->watch();
}

void SystemSensors::setNetworkSampling(bool on) {
    // Asking again for the current state must not replace the stored reading or restart the
    // interval.
    if (on == networkTimer.isRunning()) return;
    if (on) {
        // This reading is only the starting point; the first rate can come one interval later.
        lastNetwork = NetworkCounters::sample(env.procRoot, env.sysRoot);
        networkTimer.start(samplingInterval, [this] { sampleNetwork(); });
    } else {
        networkTimer.stop();
        // Dropped so that the next start does not measure across the pause.
        lastNetwork.reset();
    }
    qCDebug(Log::sensors, "Network sampling %s", on ? "on" : "off");
}

void SystemSensors::setCPUSampling(bool on) {
    if (on == cpuTimer.isRunning()) return;
    if (on) {
        // May be empty if the ticks cannot be read; sampleCPU then fills it on its first good tick
        // and sends nothing yet.
        lastCPU = CPULoad::ticks(env.procRoot);
        cpuTimer.start(samplingInterval, [this] { sampleCPU(); });
    } else {
        cpuTimer.stop();
        lastCPU.reset();
    }
    qCDebug(Log::sensors, "CPU sampling %s", on ? "on" : "off");
}

void SystemSensors::setAppScanning(bool on) {
    appRuleEnabled = on;
    updateAppRescan();
}

void SystemSensors::updateAppRescan() {
    // Apps started from a terminal, by a launcher that makes no app unit, or with no user manager at all
    // come and go without a notice; only reading /proc again finds them.
    const bool covered = appUnitEvents && appsScanned_ && lastScanAllInAppUnits;
    const bool needed = isStarted && appRuleEnabled && !covered;
    // appsScanned calls this after each scan; without this test a timer that is already running
    // would be started again each time.
    if (needed == appTimer.isRunning()) return;
    if (needed)
        appTimer.start(appRescanInterval, [this] { rescanApps(); });
    else
        appTimer.stop();
    qCDebug(Log::sensors, "Running-app rescan %s", needed ? "on" : "off");
}

void SystemSensors::rescanApps() {
    // Told only when the scan finds a change.
    scanApps(std::nullopt);
}

void SystemSensors::sampleNetwork() {
    NetworkCounters::Sample next = NetworkCounters::sample(env.procRoot, env.sysRoot);
    if (lastNetwork)
        if (const auto rate = NetworkCounters::bytesPerSecond(*lastNetwork, next))
            send(SensorEvent::networkSample(*rate));
    // Stored even when no rate came out, so the next tick measures from this reading.
    lastNetwork = std::move(next);
}

void SystemSensors::sampleCPU() {
    const auto next = CPULoad::ticks(env.procRoot);
    // A failed reading leaves the last good one in place: after one missed tick the next fraction
    // covers about 20 seconds instead of 10.
    if (!next) return;
    if (lastCPU)
        if (const auto busy = CPULoad::busyFraction(*lastCPU, *next)) send(SensorEvent::cpuSample(*busy));
    lastCPU = next;
}
