// SPDX-License-Identifier: MIT
#pragma once

#include "Blocks/PermissionAuthority.h"

#include <QWidget>

class PaneLabel;
class PermissionCard;
class QAbstractButton;
class QSlider;
class SettingsStore;

// The guards: the battery guard with its threshold, the Power Saver hint and the warning before a
// timed session ends, with the notification permission that warning needs. It holds no state: every
// control reads the store and writes through it.
class SafetySettingsPane : public QWidget {
    Q_OBJECT
  public:
    explicit SafetySettingsPane(SettingsStore& settings,
                                PermissionAuthority& authority = PermissionAuthority::system(),
                                QWidget* parent = nullptr);

    // The slider's value as the stored percent: the fraction dropped.
    static qint64 thresholdFromSlider(double value) { return static_cast<qint64>(value); }
    static QString thresholdText(qint64 percent);

    QAbstractButton* batteryGuardSwitch() const { return guard; }
    QWidget* belowRow() const { return below; }
    QSlider* thresholdSlider() const { return slider; }
    PaneLabel* thresholdLabel() const { return percent; }
    QAbstractButton* lowPowerSwitch() const { return lowPower; }
    QAbstractButton* warnSwitch() const { return warn; }
    PermissionCard* permissionCard() const { return card; }
    // The slider's percent at a notch (5, 10 … 50).
    static constexpr int step = 5;

  private:
    void readStore();

    SettingsStore& settings;
    QAbstractButton* guard;
    QWidget* below;
    QSlider* slider;
    PaneLabel* percent;
    QAbstractButton* lowPower;
    QAbstractButton* warn;
    PermissionCard* card;
};
