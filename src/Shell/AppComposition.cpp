// SPDX-License-Identifier: MIT
#include "Shell/AppComposition.h"

#include "Engine/AppModel.h"
#include "Engine/DeadlineTimer.h"
#include "Engine/Defaults.h"
#include "Engine/PowerAssertionManager.h"
#include "Engine/SettingsStore.h"
#include "Engine/SystemPowerAssertions.h"
#include "Engine/SystemSensors.h"
#include "Platform/PowerInhibitor.h"
#include "Shell/HotkeyCenter.h"
#include "Shell/UserNotifier.h"

#include <QDBusConnection>

using namespace std::chrono_literals;

// Built once, in this order.
struct AppComposition::Graph {
    // Members are built from top to bottom and destroyed in reverse. Each may refer only to those
    // above it, so the model, which uses most of them, comes last and goes first.
    SettingsStore settings{Defaults(Defaults::userFile())};
    PowerInhibitor inhibitor{QDBusConnection::systemBus(), QDBusConnection::sessionBus()};
    SystemPowerAssertions assertions{inhibitor};
    DeadlineTimer deadline{1s};
    PowerAssertionManager power{assertions, deadline, [] { return QDateTime::currentDateTimeUtc(); }};
    SystemSensors sensors;
    DeadlineTimer rulesScheduler{1s};
    UserNotifier notifier;
    AppModel model{settings, power, sensors, rulesScheduler, notifier, HotkeyCenter::shared()};
};

// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Graph.
AppComposition::AppComposition() = default;
AppComposition::~AppComposition() = default;

AppModel& AppComposition::model() {
    // Later calls find the graph in place and return the same model, so the reference holds as
    // long as this object lives.
    if (!graph) graph = std::make_unique<Graph>();
    return graph->model;
}
