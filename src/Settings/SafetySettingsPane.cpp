// SPDX-License-Identifier: MIT
#include "Settings/SafetySettingsPane.h"

#include "Blocks/PaneLabel.h"
#include "Blocks/PermissionCard.h"
#include "Blocks/SwitchToggle.h"
#include "Engine/SettingsStore.h"
#include "Settings/SettingBinding.h"
#include "Settings/SettingsSection.h"
#include "Style/AccentSlider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {} // namespace

// Builds the battery and notification groups and ties their controls to the settings store. The
// three switches follow the store through bindSetting(), while the threshold goes its own way: the
// slider writes a percent, and readStore() brings slider, label and row back in line after each
// store change. The slider works in notches of step percent, so values are multiplied on the way
// out and divided on the way in.
SafetySettingsPane::SafetySettingsPane(SettingsStore& settings, PermissionAuthority& authority,
                                       QWidget* parent)
    : QWidget(parent), settings(settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 6, 20, 12);
    column->setSpacing(12);

    auto* battery =
        new SettingsSection(tr("Battery"),
                            tr("On battery below this level Vellmora ends every session, pauses the "
                               "rules and tells you. Plugging in lifts the guard."),
                            this);
    guard = new SwitchToggle(tr("Stop when the battery runs low"), SwitchToggle::Size::regular, this);
    bindSetting(guard, settings, SettingsStore::batteryGuardEnabledKey);
    battery->addRow(tr("Stop when the battery runs low"), guard);

    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Notches only: the slider counts steps, so it cannot stop between them or outside 5…50.
    slider = new AccentSlider(Qt::Horizontal, controls);
    // From notch 1 for 5 % to notch 10 for 50 %. Set before the handler is connected, because
    // raising the minimum moves the slider off 0 and emits valueChanged, which would overwrite the
    // stored threshold with 5.
    slider->setRange(1, 50 / step);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setFixedWidth(180);
    slider->setAccessibleName(tr("Battery threshold"));
    QObject::connect(slider, &QSlider::valueChanged, this, [this](int notch) {
        // Notch 4 is stored as 4 * 5 = 20. The member is named through this, as the constructor's
        // parameter of the same name is not captured.
        this->settings.setBatteryThreshold(thresholdFromSlider(double(notch * step)));
    });
    row->addWidget(slider);
    percent =
        new PaneLabel(QString(), textFont(TextStyle::body, {std::nullopt, false, true}), false, controls);
    percent->setFixedWidth(40);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent);
    // The whole row is kept, so that readStore() can disable the label and the controls together.
    below = battery->addRow(tr("Below"), controls);

    lowPower = new SwitchToggle(tr("Suggest stopping in Power Saver"), SwitchToggle::Size::regular, this);
    bindSetting(lowPower, settings, SettingsStore::respectLowPowerModeKey);
    battery->addRow(tr("Suggest stopping in Power Saver"), lowPower);
    column->addWidget(battery);

    auto* notifications = new SettingsSection(
        tr("Notifications"), tr("Notifications are local; nothing leaves your computer."), this);
    warn =
        new SwitchToggle(tr("Warn 5 minutes before a timed session ends"), SwitchToggle::Size::regular, this);
    bindSetting(warn, settings, SettingsStore::warnBeforeEndKey);
    notifications->addRow(tr("Warn 5 minutes before a timed session ends"), warn);
    card = new PermissionCard(
        Permission::notifications,
        tr("Lets Vellmora warn you before a session ends, with buttons to extend it or stop "
           "now, and tell you when the battery guard steps in."),
        authority, this);
    auto* cardRow = new QWidget(this);
    auto* cardLayout = new QVBoxLayout(cardRow);
    cardLayout->setContentsMargins(8, 8, 8, 8);
    cardLayout->addWidget(card);
    notifications->addRow(cardRow);
    column->addWidget(notifications);
    column->addStretch(1);

    connect(&settings, &SettingsStore::stateChanged, this, [this] { readStore(); });
    // Comes last because it uses the slider, the percent label and the row, which must all exist.
    readStore();
}

QString SafetySettingsPane::thresholdText(qint64 value) {
    return QString::number(value) + QStringLiteral(" %");
}

void SafetySettingsPane::readStore() {
    // Showing a value must not store it. A stored 23 gives notch 4, and without the blocker the
    // slider's signal would write back 20.
    const QSignalBlocker quietSlider(slider);
    slider->setValue(int(settings.batteryThreshold() / step));
    // Taken from the store and not from the slider, so a stored 23 reads as 23 % although the
    // slider stands at 20.
    percent->setText(thresholdText(settings.batteryThreshold()));
    below->setEnabled(settings.batteryGuardEnabled());
}
