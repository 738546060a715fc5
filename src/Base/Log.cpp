// SPDX-License-Identifier: MIT
#include "Base/Log.h"

namespace Log {
// Each macro defines a function that holds one static category, and the accessors below return it
// by reference. The quoted name is what logging rules match, so changing it stops existing rules
// such as "power.debug=true" from applying.
Q_LOGGING_CATEGORY(appCategory, "app", QtInfoMsg)
Q_LOGGING_CATEGORY(powerCategory, "power", QtInfoMsg)
Q_LOGGING_CATEGORY(sensorsCategory, "sensors", QtInfoMsg)
Q_LOGGING_CATEGORY(hotkeyCategory, "hotkey", QtInfoMsg)
Q_LOGGING_CATEGORY(notificationsCategory, "notifications", QtInfoMsg)
Q_LOGGING_CATEGORY(uiCategory, "ui", QtInfoMsg)

const QLoggingCategory& app() {
    return appCategory();
}
const QLoggingCategory& power() {
    return powerCategory();
}
const QLoggingCategory& sensors() {
    return sensorsCategory();
}
const QLoggingCategory& hotkey() {
    return hotkeyCategory();
}
const QLoggingCategory& notifications() {
    return notificationsCategory();
}
const QLoggingCategory& ui() {
    return uiCategory();
}
} // namespace Log
