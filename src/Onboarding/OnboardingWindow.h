// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PanelPresence.h"
#include "Engine/Shortcut.h"
#include "Onboarding/OnboardingState.h"

#include <QObject>
#include <memory>
#include <optional>

class OnboardingView;
class QWidget;

// Builds and owns the walkthrough's window. However the window closes (Get Started, Escape, its close
// button), completed() is sent exactly once with the launch-at-login choice at that moment. Presenting
// the window is the caller's.
class OnboardingWindow : public QObject {
    Q_OBJECT
  public:
    explicit OnboardingWindow(std::optional<Shortcut> shortcut);
    ~OnboardingWindow();
    OnboardingWindow(const OnboardingWindow&) = delete;
    OnboardingWindow& operator=(const OnboardingWindow&) = delete;

    static constexpr const char* windowTitle = "Welcome to Vellmora";

    OnboardingState& state() { return *walkthrough; }
    QWidget* window() const;
    OnboardingView* view() const { return content; }
    bool isComplete() const { return complete; }

    // Passed on to the view: see OnboardingView::setReach.
    void setReach(std::optional<Shortcut> working, const PanelPresence& panel);

    void showWindow();
    // The window is closing.
    void windowWillClose();
    void finish();

  signals:
    void completed(bool launchAtLogin);

  private:
    class Window;

    bool complete = false;
    std::unique_ptr<OnboardingState> walkthrough;
    std::unique_ptr<Window> win;
    OnboardingView* content;
};
