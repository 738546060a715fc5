// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Observable.h"
#include "Engine/SettingsPane.h"

#include <QString>
#include <optional>

// Which pane the settings window shows; none shows General.
class SettingsNavigation : public Observable {
  public:
    std::optional<SettingsPane> pane() const { return current; }
    void setPane(std::optional<SettingsPane> value) { assign(current, value); }
    SettingsPane shownPane() const { return current.value_or(SettingsPane::general); }

    static QString title(SettingsPane pane);
    static QString symbol(SettingsPane pane);

  private:
    std::optional<SettingsPane> current = SettingsPane::general;
};
