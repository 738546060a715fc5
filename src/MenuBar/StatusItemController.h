// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/SettingsPane.h"
#include "MenuBar/MenuBarController.h"

#include <functional>

class AppModel;

// Stand-in until the status item controller lands: the owl, and a click that toggles.
class StatusItemController {
  public:
    StatusItemController(AppModel& model, std::function<void(SettingsPane)> openSettings);
    MenuBarController& menuBar() { return controller; }

  private:
    AppModel& model;
    MenuBarController controller;
};
