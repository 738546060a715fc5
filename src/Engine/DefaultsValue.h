// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/DurationPreset.h"
#include "Engine/LeftClickAction.h"
#include "Engine/PowerSession.h"
#include "Platform/SettingsFile.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The kinds that can be kept in user defaults. read() gives none when nothing is stored or the stored
// object is of another kind; write() hands the value to the store, which writes its file.
template <class T> struct DefaultsValue;

template <> struct DefaultsValue<bool> {
    static std::optional<bool> read(const SettingsFile& store, const QString& key);
    static void write(bool value, SettingsFile& store, const QString& key);
};

template <> struct DefaultsValue<qint64> {
    static std::optional<qint64> read(const SettingsFile& store, const QString& key);
    static void write(qint64 value, SettingsFile& store, const QString& key);
};

template <> struct DefaultsValue<QString> {
    static std::optional<QString> read(const SettingsFile& store, const QString& key);
    static void write(const QString& value, SettingsFile& store, const QString& key);
};

template <> struct DefaultsValue<QByteArray> {
    static std::optional<QByteArray> read(const SettingsFile& store, const QString& key);
    static void write(const QByteArray& value, SettingsFile& store, const QString& key);
};

// Enumerations are kept as their raw text and matched exactly (case-sensitive).
template <class E, QString (*Raw)(E), std::optional<E> (*FromRaw)(const QString&)>
struct RawTextDefaultsValue {
    static std::optional<E> read(const SettingsFile& store, const QString& key) {
        const auto text = DefaultsValue<QString>::read(store, key);
        return text ? FromRaw(*text) : std::nullopt;
    }
    static void write(E value, SettingsFile& store, const QString& key) { store.setString(key, Raw(value)); }
};

template <>
struct DefaultsValue<LeftClickAction>
    : RawTextDefaultsValue<LeftClickAction, rawValue, leftClickActionFromRaw> {};
template <>
struct DefaultsValue<DurationPreset> : RawTextDefaultsValue<DurationPreset, rawValue, durationPresetFromRaw> {
};
template <>
struct DefaultsValue<PowerSession::Mode>
    : RawTextDefaultsValue<PowerSession::Mode, PowerSession::rawValue, PowerSession::modeFromRaw> {};
