// SPDX-License-Identifier: MIT
// The composition root of the running application: the Linux graph behind AppModel::shared().
#include "Engine/AppModel.h"
#include "Engine/DeadlineTimer.h"
#include "Engine/Defaults.h"
#include "Engine/PowerAssertionManager.h"
#include "Engine/SettingsStore.h"
#include "Engine/SystemPowerAssertions.h"
#include "Engine/SystemSensors.h"
#include "MenuBar/HotkeyCenter.h"
#include "MenuBar/UserNotifier.h"
#include "Platform/PowerInhibitor.h"

#include <QDBusConnection>

using namespace std::chrono_literals;

namespace {

// Built once, in this order, and never torn down: the locks die with the process anyway.
struct Graph {
    SettingsStore settings{Defaults(Defaults::standardStore())};
    PowerInhibitor inhibitor{QDBusConnection::systemBus(), QDBusConnection::sessionBus()};
    SystemPowerAssertions assertions{inhibitor};
    DeadlineTimer deadline{1s};
    PowerAssertionManager power{assertions, deadline, [] { return QDateTime::currentDateTimeUtc(); }};
    SystemSensors sensors;
    DeadlineTimer rulesScheduler{1s};
    UserNotifier notifier;
    AppModel model{settings, power, sensors, rulesScheduler, notifier, HotkeyCenter::shared()};
};

} // namespace

AppModel& AppModel::shared() {
    static Graph* graph = new Graph;
    return graph->model;
}
