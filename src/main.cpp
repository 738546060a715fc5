// SPDX-License-Identifier: MIT
// The process entry: one instance per session, the automation actions, the application delegate and
// the event loop. Termination signals and the loss of the session bus quit through the loop so the stop
// at quit always runs.
#include "Base/Log.h"
#include "Platform/AutomationBus.h"
#include "Platform/GraphicalSession.h"
#include "Platform/Identity.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/LogSink.h"
#include "Platform/TerminationSignals.h"
#include "Shell/AppComposition.h"
#include "Shell/AppDelegate.h"
#include "Shell/AppInfo.h"
#include "Shell/AutomationService.h"
#include "Shell/CommandLine.h"
#include "Style/FocusRingStyle.h"

#include <QApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

// How long a launch waits for an instance that neither reopens nor leaves; one that quits leaves within a
// second whatever its services do.
constexpr int waitForTheOldOneMs = 5000;

// Asks the instance that owns the name to reopen, serving this thread's event loop until it answers.
bool reopenTheOther() {
    QEventLoop loop;
    std::optional<bool> answer;
    AutomationBus::requestReopen(&loop, [&](bool answered) {
        answer = answered;
        loop.quit();
    });
    if (!answer) loop.exec();
    return answer.value_or(false);
}

// Publishes the automation name unless another instance owns it; that one is asked to reopen. One that
// does not answer may be quitting: once it has gone this launch takes its place. False: leave.
bool becomeTheInstance(AutomationBus& automation, AutomationService& service) {
    auto published = automation.publish(&service);
    if (failureKind(published) == Error::Kind::inUse) {
        if (reopenTheOther()) return false;
        if (!AutomationBus::waitUntilNameIsFree(waitForTheOldOneMs)) {
            qCWarning(Log::app,
                      "Another instance owns the name but neither answered the reopen request nor left");
            return false;
        }
        published = automation.publish(&service);
        if (failureKind(published) == Error::Kind::inUse) { // another launch was quicker: it reopens
            reopenTheOther();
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
    QApplication::setStyle(new FocusRingStyle);
    // Painting large shapes hands work to the pool; parked workers must not wake up to expire later.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [] { QCoreApplication::quit(); });

    AppComposition composition;
    AutomationService service([&composition]() -> AppModel& { return composition.model(); });
    AutomationBus automation;
    if (!becomeTheInstance(automation, service)) return 0;
    // Without its bus the process can no longer be reached, nor hold the desktop's lock: stop and leave.
    QObject::connect(&automation, &AutomationBus::busLost, &app, [] {
        qCCritical(Log::app, "Lost the session bus; stopping every session and quitting");
        QCoreApplication::exit(1);
    });
    // In a Wayland session the keys are named on the system's layout: ask for it before a window needs it.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        KeyboardLayout::readSystemLayout();

    AppDelegate delegate(composition);
    QObject::connect(&service, &AutomationService::performed, &delegate,
                     [&delegate] { delegate.confirmOutsideChange(); });
    QObject::connect(&service, &AutomationService::reopenRequested, &delegate,
                     [&delegate] { delegate.reopen(AppDelegate::hasVisibleWindows()); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.shutdown(); });
    // Once the stop has sent the locks back, a launch while this one quits takes over at once.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &automation, [&automation, &service] {
        service.refuseReopen();
        automation.withdraw();
    });
    // A test hosting the program wants only its bus name: the delegate stays unlaunched, so a quit
    // touches nothing.
    if (!AppInfo::isRunningTests()) QTimer::singleShot(0, &delegate, [&delegate] { delegate.start(); });
    return app.exec();
}
