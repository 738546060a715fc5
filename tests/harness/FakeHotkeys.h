// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/HotkeyRegistering.h"

#include <QStringList>
#include <functional>
#include <utility>

namespace test {

// Records registrations and keeps the registered action so a test can press the shortcut.
class FakeHotkeys : public HotkeyRegistering {
  public:
    QStringList calls; // "register <text> <name>" or "unregister <name>", since the last take()
    bool refuse = false;
    Error::Kind refusal = Error::Kind::inUse; // what a refusal says
    bool suspended = false;
    std::function<void()> action;

    Result<void> registerShortcut(const Shortcut& shortcut, const QString& name,
                                  std::function<void()> fn) override {
        calls << QStringLiteral("register %1 %2").arg(shortcut.rawValue(), name);
        action = refuse ? nullptr : std::move(fn);
        if (refuse) return Error{QStringLiteral("refused"), refusal};
        return {};
    }
    void unregister(const QString& name) override {
        calls << QStringLiteral("unregister %1").arg(name);
        action = nullptr;
    }
    void suspend() override { suspended = true; }
    void resume() override { suspended = false; }
    void setOutcomeHandler(OutcomeHandler handler) override { outcome = std::move(handler); }
    OutcomeHandler outcome; // a test plays the desktop's answer through it
    QStringList take() { return std::exchange(calls, {}); }
};

} // namespace test
