// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Engine/DefaultsKey.h"
#include "Engine/DefaultsValue.h"
#include "Engine/DurationPreset.h"
#include "Engine/Rule.h"
#include "Engine/RuleListText.h"
#include "Platform/SettingsFile.h"

#include <QList>
#include <QString>
#include <optional>
#include <span>

// Typed reads and writes over the user-defaults store. Reads never fail loudly: absent, wrongly typed and
// unknown values read as none. A write the store cannot put on disk is logged (by SettingsStore, from
// the store's writeFailed); the value stays in memory.
class Defaults {
  public:
    explicit Defaults(SettingsFile& store) : storage(&store) {}

    // The standard store of this user, made on first use.
    static SettingsFile& userFile();

    SettingsFile& store() const { return *storage; }

    template <class T> std::optional<T> value(const QString& key) const {
        return DefaultsValue<T>::read(*storage, key);
    }
    template <class T> void write(const T& value, const QString& key) {
        DefaultsValue<T>::write(value, *storage, key);
    }

    std::optional<bool> boolean(const QString& key) const { return value<bool>(key); }
    std::optional<qint64> integer(const QString& key) const { return value<qint64>(key); }
    // The case whose raw text is stored, or none.
    template <class E>
    std::optional<E> enumValue(const QString& key, std::span<const E> cases, QString (*raw)(E)) const {
        const auto text = value<QString>(key);
        if (!text) return std::nullopt;
        for (E e : cases)
            if (raw(e) == *text) return e;
        return std::nullopt;
    }
    void set(DurationPreset preset, const QString& key) { write(preset, key); }
    void remove(const QString& key) { storage->removeObject(key); }

    // The stored rule list, the key's default when none is stored, or why what is stored does not decode.
    Result<QList<Rule>> decoded(const DefaultsKey<QList<Rule>>& key) const;
    void encode(const QList<Rule>& rules, const DefaultsKey<QList<Rule>>& key);

    // Removes every key that begins with "vellmora_"; other keys stay.
    void removeAll();

  private:
    SettingsFile* storage;
    RuleListText rulesText;
};
