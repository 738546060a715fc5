// SPDX-License-Identifier: MIT
#pragma once

// The user's answer to one of our notifications.
enum class NotificationAction {
    extend, // "Extend 30 m"
    stop,   // "Stop now"
    open,   // the notification itself was clicked
};
