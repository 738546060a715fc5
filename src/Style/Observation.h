// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Observable.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

// Ties views to observable state. track() redraws a widget on every change of the state it reads, for
// as long as both live; once() is the one-shot tracking: the first change of any of the given objects
// calls back once, and the other registrations are dropped with it.
class Observation {
  public:
    Observation() = default;
    ~Observation() { cancel(); }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;

    void track(QWidget* widget, std::initializer_list<Observable*> sources);
    void once(std::initializer_list<Observable*> sources, std::function<void()> onChange);
    void cancel();
    bool isActive() const { return !registrations.empty(); }

  private:
    struct Registration {
        Observable* source;
        Observable::Token token;
    };
    std::vector<Registration> registrations;
};
