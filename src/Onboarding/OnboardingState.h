// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Assign.h"
#include "Style/Animation.h"

#include <QObject>
#include <array>
#include <functional>

// What drives the first-run walkthrough: the page shown, the direction of the last move and the user's
// launch-at-login choice. Shared by the window controller and the views.
class OnboardingState : public QObject {
    Q_OBJECT
  public:
    enum class Step { welcome = 0, notifications = 1, launchAtLogin = 2, ready = 3 };
    static constexpr std::array<Step, 4> allSteps{Step::welcome, Step::notifications, Step::launchAtLogin,
                                                  Step::ready};

    Step step() const { return currentStep; }
    bool launchAtLogin() const { return launch; }
    bool isMovingForward() const { return forward; }
    void setLaunchAtLogin(bool value) {
        if (assignIfDifferent(launch, value)) emit stateChanged();
    }

    // One step on; on the last step, ends the walkthrough instead.
    void next();
    // One step back; nothing on the first step.
    void back();

    // Ends the walkthrough: announces finished(), which the window controller acts on.
    void finish() { emit finished(); }

    // The animation the last step change ran under, for the page transition.
    const Animation& stepAnimation() const { return animation; }
    static Animation stepAnimationFor(bool reduceMotion);
    // The system's Reduce Motion, read at the moment of each step change.
    std::function<bool()> reduceMotion;

  signals:
    // The step, the direction or the choice differs from before.
    void stateChanged();
    void finished();

  private:
    void move(int by);

    Step currentStep = Step::welcome;
    bool launch = true;
    bool forward = true;
    Animation animation = stepAnimationFor(false);
};

inline int rawValue(OnboardingState::Step step) {
    return static_cast<int>(step);
}
