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
#include "FakeScheduler.h"
#include "FakeSensors.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

// A real application model over stand-ins for the machine: sensors, the power assertion, the timers,
// the notifier and the hot keys; the clock is the fixture's own.
namespace popover {

using test::FakeScheduler;
using test::FakeSensors;

// Grants each request with a fresh id, the first being 1, and keeps no record of releases. Whether
// anything is held is a separate switch, so a test can have ids granted while the provider reports
// that it holds nothing.
class FakeProvider : public PowerAssertionProviding {
  public:
    std::optional<uint32_t> create(PowerSession::Mode, const QString&) override { return ++next; }
    void setName(const QString&, uint32_t) override {}
    void release(uint32_t) override {}
    bool isHolding() const override { return holding; }
    // As when every power service refuses, or one answers again.
    void setHolding(bool value) {
        // The flag changes before the signal goes out, so a listener that asks isHolding from its
        // slot reads the new value.
        holding = value;
        emit holdingChanged();
    }
    uint32_t next = 0;
    bool holding = true;
};

class FakeNotifier : public NotificationPosting {
  public:
    void registerCategories() override {}
    void postBatteryStop(int) override {}
    void scheduleEndingWarning(const QDateTime&) override {}
    void cancelEndingWarning() override {}
    void postLowPowerHint() override {}
};

class FakeHotkeys : public HotkeyRegistering {
  public:
    // An empty result means no error, so each shortcut counts as registered. The handler is
    // dropped, so no hot key can fire.
    std::optional<HotkeyError> registerShortcut(const Shortcut&, const QString&,
                                                std::function<void()>) override {
        return std::nullopt;
    }
    void unregister(const QString&) override {}
};

// The clock functions capture this, so the fixture must stay where it was built. Members are
// destroyed in reverse order: the model goes first, then the power manager, the settings and their
// store, which the layers above refer to, and the directory last.
struct Fixture {
    Fixture() : now(QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC)) {
        dir = std::make_unique<QTemporaryDir>();
        // A file in a fresh directory, so settings written by one test cannot reach another.
        store = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        settings = std::make_unique<SettingsStore>(Defaults(*store));
        power = std::make_unique<PowerAssertionManager>(provider, powerDeadline, [this] { return now; });
        model = std::make_unique<AppModel>(
            *settings, *power, sensors, rulesScheduler, notifier, hotkeys, [this] { return now; },
            std::make_unique<FakeScheduler>());
        model->startMonitoring();
    }

    // Moves the clock first and then has the model read it. It does not run the fake schedulers
    // itself. Fractions of a millisecond are cut off: 0.0015 seconds moves the clock by 1 ms.
    void advance(double seconds) {
        now = now.addMSecs(qint64(seconds * 1000));
        model->refreshTickers();
    }
    // A rule whose condition holds: an external display is connected.
    Rule displayRule() {
        // Only the sensor's value changes here and no event is sent. The tests pass the rule to
        // setRules afterwards, which evaluates it against this value.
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
    std::unique_ptr<UserDefaults> store;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PowerAssertionManager> power;
    std::unique_ptr<AppModel> model;
};

} // namespace popover
