// SPDX-License-Identifier: MIT
#include "Shell/Intents.h"

#include "Engine/SpokenDuration.h"

#include <QCoreApplication>
#include <algorithm>

namespace {
// Carries out the three automation actions against the model's interface. A start turns minutes
// into seconds, starts the session and returns the sentence to show, while the stop and the query
// pass straight through.
QString tr(const char* context, const char* text) {
    return QCoreApplication::translate(context, text);
}
} // namespace

QString StartKeepAwakeIntent::perform(KeepAwakeControlling& model) const {
    // Stays empty for a missing, zero or negative duration, which means until stopped. Half an
    // hour becomes 1800, while 0.01 minutes is 0.6 seconds and is raised to 1.
    std::optional<double> seconds;
    // Shorter than a second still holds the second the dialog names.
    if (duration && *duration > 0) seconds = std::max(*duration * 60, 1.0);
    model.start(seconds, mode);
    if (!seconds) return tr("StartKeepAwakeIntent", "Keeping your computer awake until you stop it.");
    return tr("StartKeepAwakeIntent", "Keeping your computer awake for %1.").arg(spokenDuration(*seconds));
}

void StopKeepAwakeIntent::perform(KeepAwakeControlling& model) const {
    model.stop();
}

bool IsKeepingAwakeIntent::perform(const KeepAwakeControlling& model) const {
    return model.isKeepingAwake();
}
