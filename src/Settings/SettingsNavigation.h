// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Assign.h"
#include "Engine/SettingsPane.h"

#include <QObject>
#include <QString>
#include <optional>

// Which pane the settings window shows; none shows General.
class SettingsNavigation : public QObject {
    Q_OBJECT
  public:
    std::optional<SettingsPane> pane() const { return current; }
    // Signals only when the value really changes, so a listener that sets the same pane again
    // starts no loop.
    void setPane(std::optional<SettingsPane> value) {
        if (assignIfDifferent(current, value)) emit stateChanged();
    }
    // Where pane() can be none, this names a pane in every case.
    SettingsPane shownPane() const { return current.value_or(SettingsPane::general); }

    static QString title(SettingsPane pane);
    static QString symbol(SettingsPane pane);

  signals:
    void stateChanged();

  private:
    // Starts with General chosen, not with none.
    std::optional<SettingsPane> current = SettingsPane::general;
};
