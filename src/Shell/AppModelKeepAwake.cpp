// SPDX-License-Identifier: MIT
#include "Shell/AppModelKeepAwake.h"

#include "Engine/AppModel.h"

#include <utility>

// Forwards each automation action to the model that the source returns, tagging a start with the
// intent source; start and stop change the model first and then run the optional performed
// callback.
AppModelKeepAwake::AppModelKeepAwake(ModelSource model) : model(std::move(model)) {}

void AppModelKeepAwake::start(std::optional<double> seconds, PowerSession::Mode mode) {
    model().start(seconds, mode, PowerSession::Source::intent);
    if (performed) performed();
}

void AppModelKeepAwake::stop() {
    model().stop();
    if (performed) performed();
}

PowerAssertionManager* AppModelKeepAwake::assertions() {
    return &model().power();
}

bool AppModelKeepAwake::isKeepingAwake() const {
    return model().power().isHolding();
}
