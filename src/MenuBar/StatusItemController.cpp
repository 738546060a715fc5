// SPDX-License-Identifier: MIT
#include "MenuBar/StatusItemController.h"

#include "Engine/AppModel.h"
#include "Style/WakeOwl.h"

#include <QLabel>

StatusItemController::StatusItemController(AppModel& model, std::function<void(SettingsPane)>)
    : model(model) {
    controller.setIcon(
        [](int height, double dpr) { return WakeOwl::menuBarImage(false, {}, height, dpr).image; });
    controller.setToolTip(QStringLiteral("Vellmora"));
    controller.popoverContent = [] { return new QLabel(QStringLiteral("Vellmora")); };
    controller.onPrimaryClick = [this] { this->model.toggle(PowerSession::Source::manual); };
}
