// SPDX-License-Identifier: MIT
// The process entry: one instance per session, the automation actions, the application delegate and
// the event loop. Termination signals and the loss of the session bus quit through the loop so the stop
// at quit always runs.
#include "Base/Log.h"
#include "Platform/AutomationBus.h"
#include "Platform/GraphicalSession.h"
#include "Platform/Identity.h"
#include "Platform/LogSink.h"
#include "Platform/TerminationSignals.h"
#include "Shell/AppComposition.h"
#include "Shell/AppDelegate.h"
#include "Shell/AppInfo.h"
#include "Shell/AppModelKeepAwake.h"
#include "Shell/AutomationService.h"
#include "Shell/CommandLine.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

namespace {

// How long a launch waits for an instance that neither reopens nor leaves; one that quits leaves within a
// second whatever its services do.
constexpr int waitForTheOldOneMs = 5000;

// Publishes the automation name unless another instance owns it; that one is asked to reopen. One that
// does not answer may be quitting: once it has gone this launch takes its place. False: leave.
bool becomeTheInstance(AutomationBus& automation) {
    auto published = automation.publish();
    if (failureKind(published) == Error::Kind::inUse) {
        if (AutomationBus::requestReopen()) return false;
        if (!AutomationBus::waitUntilNameIsFree(waitForTheOldOneMs)) {
            qCWarning(Log::app,
                      "Another instance owns the name but neither answered the reopen request nor left");
            return false;
        }
        published = automation.publish();
        if (failureKind(published) == Error::Kind::inUse) { // another launch was quicker: it reopens
            AutomationBus::requestReopen();
            return false;
        }
    }
    if (!published)
        qCWarning(Log::app, "The automation actions and the single-instance check are off: %s",
                  qPrintable(published.error().message));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Help and version need no display.
    if (const auto done = CommandLine::answerAtOnce(argc, argv)) return *done;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!GraphicalSession::isAvailable(QProcessEnvironment::systemEnvironment(), arguments)) {
        std::fprintf(stderr, "%s\n", GraphicalSession::missingMessage);
        return 1;
    }
    LogSink::install();
    QApplication app(argc, argv);
    if (const auto refused = CommandLine::refuseTheRest(QCoreApplication::arguments())) return *refused;
    QApplication::setApplicationName(QString::fromLatin1(Identity::appName));
    QApplication::setDesktopFileName(QString::fromLatin1(Identity::desktopId));
    QApplication::setQuitOnLastWindowClosed(false);
    // Painting large shapes hands work to the pool; parked workers must not wake up to expire later.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [] { QCoreApplication::quit(); });

    AutomationBus automation;
    if (!becomeTheInstance(automation)) return 0;
    // Without its bus the process can no longer be reached, nor hold the desktop's lock: stop and leave.
    QObject::connect(&automation, &AutomationBus::busLost, &app, [] {
        qCCritical(Log::app, "Lost the session bus; stopping every session and quitting");
        QCoreApplication::exit(1);
    });
    AppComposition composition;
    AppModelKeepAwake keepAwake([&composition]() -> AppModel& { return composition.model(); });
    AutomationService service(automation, keepAwake);

    AppDelegate delegate(composition);
    keepAwake.performed = [&delegate] { delegate.confirmOutsideChange(); };
    QObject::connect(&automation, &AutomationBus::reopenRequested, &delegate,
                     [&delegate] { delegate.reopen(AppDelegate::hasVisibleWindows()); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.shutdown(); });
    // Once the stop has sent the locks back, a launch while this one quits takes over at once.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &automation,
                     [&automation] { automation.withdraw(); });
    // A test hosting the program wants only its bus name: the delegate stays unlaunched, so a quit
    // touches nothing.
    if (!AppInfo::isRunningTests()) QTimer::singleShot(0, &delegate, [&delegate] { delegate.start(); });
    return app.exec();
}
