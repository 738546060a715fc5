// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/NotificationAction.h"

#include <QDateTime>
#include <QObject>

// What the application model needs of the notifier; the model decides when each is posted.
class NotificationPosting : public QObject {
    Q_OBJECT
  public:
    ~NotificationPosting() override = default;

    virtual void registerCategories() = 0;
    virtual void postBatteryStop(int percent) = 0;
    virtual void scheduleEndingWarning(const QDateTime& end) = 0;
    virtual void cancelEndingWarning() = 0;
    virtual void postLowPowerHint() = 0;

  signals:
    // The user answered a notification.
    void action(NotificationAction action);
};
