// SPDX-License-Identifier: MIT
#include "Engine/PowerSourceMonitor.h"

#include "Base/Log.h"
#include "Platform/UdevMonitor.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Keeps the latest power state and emits changed() only when a new reading differs from it.
// start() takes the first reading and subscribes to notices; a notice carries no data into the
// state but makes refresh() read everything again. Each reading asks UPower first and falls back
// to sysfs when it gives nothing, and fromSysfs remembers which source answered, so that kernel
// events are acted on only in the second case.
constexpr uint upowerBatteryType = 2;
constexpr uint upowerCharging = 1;

std::optional<int64_t> level(std::optional<int64_t> now, std::optional<int64_t> full) {
    // A full value of zero would divide by zero, so it counts as no reading, as do missing or
    // negative values.
    if (!now || !full || *full <= 0 || *now < 0) return std::nullopt;
    // The files hold any 64-bit number; times 100 it needs more room.
    const __int128 percent = static_cast<__int128>(*now) * 100 / *full;
    // The division drops the fraction: 45 of 60 gives 75, and 2 of 3 gives 66. The result is
    // capped only at the 64-bit limit, so 55 of 50 gives 110.
    return static_cast<int64_t>(std::min<__int128>(percent, std::numeric_limits<int64_t>::max()));
}
} // namespace

PowerSourceMonitor::PowerSourceMonitor(QDBusConnection systemBus, QString sysRoot, bool watch)
    : upower(std::move(systemBus)), sys(std::move(sysRoot)), watchDevices(watch) {}

PowerSourceMonitor::~PowerSourceMonitor() = default;

void PowerSourceMonitor::start() {
    if (started) return;
    // Set directly, without changed(): a caller reads the state itself after start().
    current = readState();
    connect(&upower, &UPowerClient::changed, this, [this] { refresh(); });
    QStringList why;
    const auto watched = [&why](const Result<void>& result) {
        if (!result) why << result.error().message;
        return result.hasValue();
    };
    bool watching = watched(upower.watch());
    if (watchDevices) {
        if (!devices) {
            devices = std::make_unique<UdevMonitor>("power_supply", this);
            // UPower reports the same changes itself; the kernel's events matter only when it is absent.
            connect(devices.get(), &UdevMonitor::deviceChanged, this, [this] {
                if (fromSysfs) refresh();
            });
        }
        // The call stands left of || so that the device monitor starts even when UPower is already
        // being watched; the other way round, short-circuiting would skip it.
        watching = watched(devices->start()) || watching;
    }
    // Without any source of notices the first reading stays; a later start tries again.
    if (!watching) {
        qCCritical(Log::sensors, "Power source notifications unavailable");
        qCInfo(Log::sensors, "No power source notices: %s", qPrintable(why.join(QStringLiteral("; "))));
        return;
    }
    started = true;
}

void PowerSourceMonitor::refresh() {
    const PowerState s = readState();
    if (s == current) return;
    current = s;
    emit changed();
}

PowerState PowerSourceMonitor::readState() {
    if (const auto reading = upower.read()) {
        // Updated on every reading, so the monitor switches source when UPower comes or goes.
        fromSysfs = false;
        return stateFromUPower(*reading);
    }
    fromSysfs = true;
    return stateFromSysfs(PowerSupplySysfs::read(sys));
}

PowerState PowerSourceMonitor::stateFromUPower(const UPowerClient::Reading& r) {
    PowerState s;
    s.isOnACPower = !r.onBattery;
    // Without a present battery the level and charging state keep their defaults; only the mains
    // state is known.
    if (!r.isPresent || r.type != upowerBatteryType) return s;
    // Beyond this a reading does not fit the 64-bit arithmetic (µWh, whole percent).
    constexpr double largest = 9.0e18;
    // The bounds are checked before rounding, since llround has no defined result for a value
    // outside its range. An energy of 45.5 becomes 45500000.
    if (r.energyFull > 0 && r.energy >= 0 && r.energy * 1e6 < largest && r.energyFull * 1e6 < largest) {
        // In whole µWh, so the integer arithmetic of raw capacities applies.
        s.batteryLevel = level(std::llround(r.energy * 1e6), std::llround(r.energyFull * 1e6));
    } else if (r.percentage >= 0 && r.percentage < largest) {
        // Used when the energies are unusable; the cast drops the fraction, so 79.9 gives 79.
        s.batteryLevel = static_cast<int64_t>(r.percentage);
    }
    s.isCharging = r.state == upowerCharging;
    return s;
}

PowerState PowerSourceMonitor::stateFromSysfs(const std::vector<PowerSupplySysfs::Supply>& supplies) {
    PowerState s;
    bool hasMains = false, mainsOnline = false, discharging = false;
    for (const auto& supply : supplies) {
        // A supply with this scope powers a peripheral, such as a wireless mouse, and says nothing
        // about the computer itself.
        if (supply.scope == QLatin1String("Device")) continue;
        if (supply.type == QLatin1String("Mains") || supply.type == QLatin1String("USB")) {
            hasMains = true;
            mainsOnline = mainsOnline || supply.online.value_or(false);
        } else if (supply.type == QLatin1String("Battery")) {
            auto value = level(supply.energyNow, supply.energyFull);
            // Tries energy, then charge, then the ready-made percentage, since drivers differ in
            // which files they provide.
            if (!value) value = level(supply.chargeNow, supply.chargeFull);
            if (!value && supply.capacity && *supply.capacity >= 0) value = supply.capacity;
            if (value) s.batteryLevel = value;
            s.isCharging = supply.status == QLatin1String("Charging");
            discharging = discharging || supply.status == QLatin1String("Discharging");
        }
    }
    // When mains supplies are listed, one online is enough. With none listed, only a discharging
    // battery means battery power, so a machine without any supplies counts as on mains.
    s.isOnACPower = hasMains ? mainsOnline : !discharging;
    return s;
}
