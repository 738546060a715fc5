// SPDX-License-Identifier: MIT
#pragma once

#include "../MenuBar/PopoverFixture.h"

// The popover's model over fakes, with hot keys that can be told to refuse.
namespace settings {

// Builds an AppModel on a settings file in a temporary directory, with a clock that stands still
// until a test assigns it and a hot-key registrar that can fail. The constructor goes from the
// file through the settings store and the power manager to the model, then starts monitoring.
// Tests steer it through the public fields and read the results from the same fields.
class RefusingHotkeys : public HotkeyRegistering {
  public:
    Result<void> registerShortcut(const Shortcut&, const QString&, std::function<void()>) override {
        // Refused attempts count as well. The callback is dropped, so no hot key ever fires
        // through this fake.
        ++registrations;
        if (refuse) return Error{QStringLiteral("refused"), why};
        return {};
    }
    void unregister(const QString&) override {}
    void suspend() override { suspended = true; }
    void resume() override { suspended = false; }
    bool suspended = false;
    bool refuse = false;
    Error::Kind why = Error::Kind::inUse;
    int registrations = 0;
};

struct Fixture {
    Fixture() : now(QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC)) {
        dir = std::make_unique<QTemporaryDir>();
        store = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        settings = std::make_unique<SettingsStore>(Defaults(*store));
        // The clock is read at each call, so assigning now moves the time for the manager and the
        // model together. The lambdas hold this, so the fixture must stay where it was built.
        power = std::make_unique<PowerAssertionManager>(provider, powerDeadline, [this] { return now; });
        model = std::make_unique<AppModel>(
            *settings, *power, sensors, rulesScheduler, notifier, hotkeys, [this] { return now; },
            std::make_unique<popover::FakeScheduler>());
        model->startMonitoring();
    }

    // A fresh store over the same file: what the next launch would read.
    SettingsStore reread() const { return SettingsStore(Defaults(*store)); }

    QDateTime now;
    popover::FakeSensors sensors;
    popover::FakeProvider provider;
    popover::FakeScheduler powerDeadline;
    popover::FakeScheduler rulesScheduler;
    popover::FakeNotifier notifier;
    RefusingHotkeys hotkeys;
    // From here the order matters: members are destroyed in reverse, so the model goes before the
    // power manager, the settings, the store and the directory.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UserDefaults> store;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PowerAssertionManager> power;
    std::unique_ptr<AppModel> model;
};

} // namespace settings
