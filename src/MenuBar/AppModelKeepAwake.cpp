// SPDX-License-Identifier: MIT
#include "MenuBar/AppModelKeepAwake.h"

#include "Engine/AppModel.h"

// Forwards each call to the shared model, marking starts as coming from an intent; the active
// state is read from the model's power manager.
void AppModelKeepAwake::start(std::optional<double> seconds, PowerSession::Mode mode) {
    AppModel::shared().start(seconds, mode, PowerSession::Source::intent);
}

void AppModelKeepAwake::stop() {
    AppModel::shared().stop();
}

PowerAssertionManager* AppModelKeepAwake::assertions() {
    return &AppModel::shared().power();
}

bool AppModelKeepAwake::isKeepingAwake() const {
    return AppModel::shared().power().isActive();
}
