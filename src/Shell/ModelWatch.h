// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Observable.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Calls back on every change of the observed state objects until it is destroyed. The views own one
// and read their state afresh in the callback; the state objects outlive every view.
class ModelWatch {
  public:
    ModelWatch() = default;
    ModelWatch(std::initializer_list<Observable*> sources, std::function<void()> onChange) {
        watch(sources, std::move(onChange));
    }
    ~ModelWatch() { cancel(); }
    ModelWatch(const ModelWatch&) = delete;
    ModelWatch& operator=(const ModelWatch&) = delete;

    void watch(std::initializer_list<Observable*> sources, std::function<void()> onChange) {
        cancel();
        auto shared = std::make_shared<std::function<void()>>(std::move(onChange));
        for (Observable* source : sources)
            if (source) registrations.emplace_back(source, source->observe([shared] { (*shared)(); }));
    }
    void cancel() {
        for (auto& [source, token] : registrations)
            source->unobserve(token);
        registrations.clear();
    }

  private:
    std::vector<std::pair<Observable*, Observable::Token>> registrations;
};
