// SPDX-License-Identifier: MIT
#include "Onboarding/OnboardingState.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

Animation OnboardingState::stepAnimationFor(bool reduceMotion) {
    return reduceMotion ? Theme::quickEase() : Animation::spring(0.32, 0.86);
}

void OnboardingState::next() {
    if (currentStep == Step::ready) {
        finish();
        return;
    }
    move(+1);
}

void OnboardingState::back() {
    if (currentStep == Step::welcome) return;
    move(-1);
}

void OnboardingState::move(int by) {
    // The direction goes first, on its own, so the transition already knows it when the page changes.
    if (assignIfDifferent(forward, by > 0)) emit stateChanged();
    animation = stepAnimationFor(reduceMotion ? reduceMotion() : Environment::of(nullptr).reduceMotion);
    if (assignIfDifferent(currentStep, static_cast<Step>(rawValue(currentStep) + by))) emit stateChanged();
}
