// SPDX-License-Identifier: MIT
#include "Engine/DefaultsValue.h"

#include <QLocale>

// Converts between stored variants and the typed values callers ask for. Each read fetches the
// object once and checks its exact type before converting, because QVariant's own conversions
// would turn a mismatch into a plausible value such as 0 or an empty string. A mismatch gives
// none, so callers can tell it from a real value.
std::optional<bool> DefaultsValue<bool>::read(const SettingsFile& store, const QString& key) {
    const QVariant object = store.object(key);
    if (object.typeId() == QMetaType::Bool) return object.toBool();
    // A number counts only when it is exactly 0 or 1.
    if (object.typeId() == QMetaType::LongLong && (object.toLongLong() == 0 || object.toLongLong() == 1))
        return object.toLongLong() == 1;
    // A stored 2 or the text "true" ends here and does not count as true.
    return std::nullopt;
}

void DefaultsValue<bool>::write(bool value, SettingsFile& store, const QString& key) {
    store.setBool(key, value);
}

std::optional<qint64> DefaultsValue<qint64>::read(const SettingsFile& store, const QString& key) {
    const QVariant object = store.object(key);
    // Only a 64-bit integer passes: a stored 5.0 is a double and gives none.
    if (object.typeId() == QMetaType::LongLong) return object.toLongLong();
    return std::nullopt;
}

void DefaultsValue<qint64>::write(qint64 value, SettingsFile& store, const QString& key) {
    store.setInteger(key, value);
}

std::optional<QString> DefaultsValue<QString>::read(const SettingsFile& store, const QString& key) {
    const QVariant object = store.object(key);
    switch (object.typeId()) {
    case QMetaType::QString:
        return object.toString();
    // Like the platform's text read, a number reads as its decimal text.
    case QMetaType::LongLong:
        return QString::number(object.toLongLong());
    case QMetaType::Double:
        // Uses the fewest digits that parse back to the same double, so 0.1 reads as "0.1" without
        // trailing noise.
        return QString::number(object.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

void DefaultsValue<QString>::write(const QString& value, SettingsFile& store, const QString& key) {
    store.setString(key, value);
}

std::optional<QByteArray> DefaultsValue<QByteArray>::read(const SettingsFile& store, const QString& key) {
    const QVariant object = store.object(key);
    if (object.typeId() == QMetaType::QByteArray) return object.toByteArray();
    return std::nullopt;
}

void DefaultsValue<QByteArray>::write(const QByteArray& value, SettingsFile& store, const QString& key) {
    store.setData(key, value);
}
