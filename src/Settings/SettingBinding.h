// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DefaultsKey.h"
#include "Engine/SettingsStore.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

// One line binds a pane's control to a setting: the control shows the stored value, follows every change
// of the store (a hand edit of the file included), and stores what the user picks.

// A switch or check box for a Boolean setting.
inline void bindSetting(QAbstractButton* toggle, SettingsStore& store, const DefaultsKey<bool>& key) {
    const auto show = [toggle, &store, &key] {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(store.value(key));
    };
    show();
    QObject::connect(&store, &SettingsStore::stateChanged, toggle, show);
    QObject::connect(toggle, &QAbstractButton::toggled, toggle,
                     [&store, &key](bool on) { store.setValue(key, on); });
}

// A list of the enumeration's cases, each item's data holding the case as an int.
template <class E> void bindSetting(QComboBox* choice, SettingsStore& store, const DefaultsKey<E>& key) {
    const auto show = [choice, &store, &key] {
        const int index = choice->findData(static_cast<int>(store.value(key)));
        if (index >= 0 && index != choice->currentIndex()) {
            const QSignalBlocker quiet(choice);
            choice->setCurrentIndex(index);
        }
    };
    show();
    QObject::connect(&store, &SettingsStore::stateChanged, choice, show);
    QObject::connect(choice, &QComboBox::activated, choice, [choice, &store, &key](int index) {
        store.setValue(key, static_cast<E>(choice->itemData(index).toInt()));
    });
}
