// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AppModel.h"
#include "Engine/Defaults.h"
#include "Engine/HotkeyRegistering.h"
#include "Engine/NotificationPosting.h"
#include "Engine/PowerAssertionProviding.h"
#include "Engine/RulesEngine.h"
#include "Engine/Sensors.h"
#include "Engine/SettingsStore.h"
#include "FakeHotkeys.h"
#include "FakeNotifier.h"
#include "FakeProvider.h"
#include "FakeScheduler.h"
#include "FakeSensors.h"
#include "Platform/SettingsFile.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>
#include <vector>

// A real application model over stand-ins for the machine: sensors, the power assertion, the timers,
// the notifier and the hot keys; the clock is the fixture's own.
namespace popover {

using test::FakeHotkeys;
using test::FakeNotifier;
using test::FakeProvider;
using test::FakeScheduler;
using test::FakeSensors;

struct Fixture {
    Fixture() : now(QDateTime(QDate(2026, 3, 2), QTime(8, 0), QTimeZone::utc())) {
        dir = std::make_unique<QTemporaryDir>();
        store = std::make_unique<SettingsFile>(dir->filePath("defaults.json"));
        settings = std::make_unique<SettingsStore>(Defaults(*store));
        power = std::make_unique<PowerAssertionManager>(provider, powerDeadline, [this] { return now; });
        model = std::make_unique<AppModel>(
            *settings, *power, sensors, rulesScheduler, notifier, hotkeys, [this] { return now; },
            std::make_unique<FakeScheduler>());
        model->startMonitoring();
    }

    void advance(double seconds) {
        now = now.addMSecs(qint64(seconds * 1000));
        model->refreshTickers();
    }
    // A fresh store over the same file: what the next launch would read.
    SettingsStore reread() const { return SettingsStore(Defaults(*store)); }
    // A rule whose condition holds: an external display is connected.
    Rule displayRule() {
        sensors.display = true;
        Rule r(Rule::Kind::externalDisplay);
        return r;
    }

    QDateTime now;
    FakeSensors sensors;
    FakeProvider provider;
    FakeScheduler powerDeadline;
    FakeScheduler rulesScheduler;
    FakeNotifier notifier;
    FakeHotkeys hotkeys;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsFile> store;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PowerAssertionManager> power;
    std::unique_ptr<AppModel> model;
};

} // namespace popover
