// SPDX-License-Identifier: MIT
#include "Engine/SystemPowerAssertions.h"

#include "Base/Log.h"

namespace {

using Service = PowerInhibitor::Service;

// The display flag changes the wording only for services whose lock can cover idling as well; the
// two screen saver services have one name for both cases.
QString lockName(Service service, bool display) {
    switch (service) {
    case Service::logind:
        return display ? QStringLiteral("idle and sleep inhibitor lock")
                       : QStringLiteral("sleep inhibitor lock");
    case Service::screenSaver:
        return QStringLiteral("screen saver inhibitor lock");
    case Service::x11ScreenSaver:
        return QStringLiteral("screen saver suspension");
    case Service::gnomeSession:
    case Service::powerManagement:
    case Service::portal:
        return display ? QStringLiteral("idle and suspend inhibitor lock")
                       : QStringLiteral("suspend inhibitor lock");
    }
    return {};
}

} // namespace

// The three signals split the work: lockFailed and lockTaken feed the per-service log, while
// changed drives the coverage report and holdingChanged(). The inhibitor is kept by reference, so
// it has to outlive this object.
SystemPowerAssertions::SystemPowerAssertions(PowerInhibitor& inhibitor) : inhibitor(inhibitor) {
    connect(&inhibitor, &PowerInhibitor::lockFailed, this, &SystemPowerAssertions::failed);
    connect(&inhibitor, &PowerInhibitor::lockTaken, this, &SystemPowerAssertions::taken);
    connect(&inhibitor, &PowerInhibitor::changed, this, &SystemPowerAssertions::inhibitorChanged);
}

// The id is returned before the locks have arrived; isSettled() and holdingChanged() tell the
// caller how that went. Only the latest id is remembered, so after a second create() the coverage
// report follows the new one and no longer looks at the earlier.
Result<uint32_t> SystemPowerAssertions::create(PowerSession::Mode mode, const QString& name) {
    currentDisplay = mode == PowerSession::Mode::display;
    current = inhibitor.create(currentDisplay, name);
    return *current;
}

void SystemPowerAssertions::setName(const QString& name, uint32_t id) {
    inhibitor.rename(id, name);
}

void SystemPowerAssertions::release(uint32_t id) {
    // Forgotten before the inhibitor lets go, so a change announced during the release does not
    // report coverage for an assertion that is on its way out. Releasing some other id leaves the
    // current one alone.
    if (current == id) current.reset();
    inhibitor.release(id);
}

bool SystemPowerAssertions::isHolding() const {
    return inhibitor.isHoldingAnything();
}

bool SystemPowerAssertions::isSettled() const {
    return inhibitor.isSettled();
}

void SystemPowerAssertions::failed(Service service, bool display, const Error& error) {
    // A desktop service that is simply not there is no fault: on most desktops only one of them is.
    const bool desktopService = service != Service::logind && service != Service::x11ScreenSaver;
    // A service that has held a lock before is expected to be there, so its absence is a warning.
    // One that was never taken and is unavailable gets only a debug line and does not enter
    // outage.
    const bool absent = desktopService && error.kind == Error::Kind::unavailable && !tookOnce.count(service);
    if (outage.count(service) || absent) {
        qCDebug(Log::power, "No %s from %s: %s", qPrintable(lockName(service, display)),
                qPrintable(PowerInhibitor::serviceName(service)), qPrintable(error.message));
        return;
    }
    // From here on, further failures of this service go to the debug log until taken() removes it
    // again.
    outage.insert(service);
    if (service == Service::x11ScreenSaver)
        qCWarning(Log::power, "Could not suspend the X screen saver: %s", qPrintable(error.message));
    else
        qCWarning(Log::power, "Could not take the %s from %s: %s", qPrintable(lockName(service, display)),
                  qPrintable(PowerInhibitor::serviceName(service)), qPrintable(error.message));
}

void SystemPowerAssertions::taken(Service service, bool display) {
    tookOnce.insert(service);
    // erase() returns 1 only when a warning opened an outage, so an ordinary first lock is not
    // logged as a recovery.
    if (outage.erase(service))
        qCInfo(Log::power, "The %s from %s is taken again", qPrintable(lockName(service, display)),
               qPrintable(PowerInhibitor::serviceName(service)));
}

void SystemPowerAssertions::inhibitorChanged() {
    // Runs before the early return below, because a single layer can come or go while the holding
    // and settled pair stays the same.
    reportCoverage();
    const std::pair state{isHolding(), isSettled()};
    if (state == reportedState) return;
    // Stored before the signal, so a slot that causes another change is compared with the new
    // state.
    reportedState = state;
    emit holdingChanged();
}

void SystemPowerAssertions::reportCoverage() {
    if (!current) return;
    const auto h = inhibitor.holding(*current);
    // While locks are still on their way, a missing layer means nothing yet; judging it now would
    // log a warning for each normal start.
    if (!h || !h->settled) return;
    // In display mode only a lock that keeps the display on counts for the desktop layer;
    // otherwise any desktop lock does.
    const bool desktop = currentDisplay ? h->displayLock : h->desktopLock.has_value();
    const Coverage coverage = h->sleepLock ? (desktop ? Coverage::full : Coverage::sleepOnly)
                                           : (desktop ? Coverage::desktopOnly : Coverage::none);
    const std::pair key{coverage, currentDisplay};
    const bool wasDegraded = reportedCoverage && reportedCoverage->first != Coverage::full;
    // Full coverage is news only after a degraded state: full first is silent, sleepOnly next
    // warns, and full after that logs the recovery. The mode is part of the key, so sleepOnly in
    // the other mode warns again with its own text.
    const bool same = reportedCoverage == key || (coverage == Coverage::full && !wasDegraded);
    reportedCoverage = key;
    if (same) return;
    switch (coverage) {
    case Coverage::full:
        qCInfo(Log::power, "Every lock is held again");
        break;
    case Coverage::sleepOnly:
        if (currentDisplay)
            qCWarning(Log::power, "Only logind's lock is held: no desktop service keeps the display on");
        else
            qCWarning(Log::power, "Only logind's lock is held: no desktop service took the desktop's lock");
        break;
    case Coverage::desktopOnly:
        // In display mode the display lock alone can make up the desktop layer, with desktopLock
        // empty; the X screen saver is named then.
        qCWarning(Log::power, "Only the desktop's lock from %s is held: logind's sleep lock is missing",
                  qPrintable(h->desktopLock ? PowerInhibitor::serviceName(*h->desktopLock)
                                            : PowerInhibitor::serviceName(Service::x11ScreenSaver)));
        break;
    case Coverage::none:
        qCWarning(Log::power, "No power service answered: nothing keeps the computer awake until one does");
        break;
    }
}
