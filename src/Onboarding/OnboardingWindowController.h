// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/Shortcut.h"
#include "Onboarding/OnboardingState.h"

#include <functional>
#include <memory>
#include <optional>

class OnboardingView;
class QWidget;

// Builds and owns the walkthrough's window. However the window closes (Get Started, Escape, its close
// button), completion runs exactly once with the launch-at-login choice at that moment. Presenting the
// window is the caller's.
class OnboardingWindowController {
  public:
    OnboardingWindowController(std::optional<Shortcut> shortcut, std::function<void(bool)> completion);
    ~OnboardingWindowController();
    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

    static constexpr const char* windowTitle = "Welcome to Vellmora";

    OnboardingState& state() { return *walkthrough; }
    QWidget* window() const;
    OnboardingView* view() const { return content; }
    bool isComplete() const { return complete; }

    void showWindow();
    // The window is closing.
    void windowWillClose();
    void finish();

  private:
    class Window;

    bool complete = false;
    std::unique_ptr<OnboardingState> walkthrough;
    std::function<void(bool)> completion;
    std::unique_ptr<Window> win;
    OnboardingView* content;
};
