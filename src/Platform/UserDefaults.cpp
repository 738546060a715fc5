// SPDX-License-Identifier: MIT
#include "Platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Keeps preferences in a map that mirrors one JSON file and merges outside edits into it. Every
// setter goes through set(), which loads the file again, changes the map and lets persist()
// rewrite the whole file; removeObject() follows the same order. File notices reach the same
// load() through reload(). The bytes in known let load() skip an unchanged file, including the
// store's own writes, and writable blocks persist() while an unreadable file is still in the way.
const QString base64Key = QStringLiteral("base64");

std::optional<QByteArray> dataOf(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    // Only an object with this single key counts as data: {"base64": "aGk="} becomes the bytes
    // "hi". With a second key or invalid base64 it stays ordinary JSON.
    if (object.size() != 1 || !object.value(base64Key).isString()) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(object.value(base64Key).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

QVariant toObject(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // toInteger gives the default for a fraction or a number beyond 64 bits; two defaults tell it apart.
        const qint64 a = value.toInteger(0);
        // 3 gives 3 both times and becomes an integer; 2.5 gives 0 and then 1, so it is returned
        // as a double.
        if (a == value.toInteger(1)) return qlonglong(a);
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        if (const auto data = dataOf(value)) return *data;
        return QVariant::fromValue(value);
    default:
        return QVariant::fromValue(value);
    }
}

QString asideName(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = path + QStringLiteral(".broken-") + stamp;
    // exists() follows links and reports a dangling one as absent, hence the extra link test. The
    // first clash within a second gets the suffix -2.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = path + QStringLiteral(".broken-") + stamp + u'-' + QString::number(n);
    return name;
}
} // namespace

UserDefaults::UserDefaults(const QString& filePath) : path(filePath) {
    load();
}

QString UserDefaults::standardFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vellmora/defaults.json");
}

void UserDefaults::load() {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return;
    QString reason;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            reason =
                parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset);
        else if (!document.isObject())
            reason = QStringLiteral("not a JSON object");
        else {
            const QJsonObject stored = document.object();
            for (auto it = stored.begin(); it != stored.end(); ++it)
                values.insert(it.key(), it.value());
        }
    }
    if (reason.isEmpty()) return;
    file.close();
    values.clear();
    const QString keptAs = asideName(path);
    if (QFile::rename(path, keptAs)) {
        aside = SetAside{reason, keptAs};
    } else {
        // Never write over a file we could not read and could not move.
        aside = SetAside{reason, QString()};
        writable = false;
    }
}

QVariant UserDefaults::object(const QString& key) const {
    const auto it = values.constFind(key);
    if (it == values.constEnd()) return {};
    return toObject(*it);
}

QMap<QString, QVariant> UserDefaults::dictionaryRepresentation() const {
    QMap<QString, QVariant> all;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        all.insert(it.key(), toObject(*it));
    return all;
}

bool UserDefaults::setBool(const QString& key, bool value) {
    return set(key, value);
}
bool UserDefaults::setInteger(const QString& key, qint64 value) {
    return set(key, value);
}
bool UserDefaults::setString(const QString& key, const QString& value) {
    return set(key, value);
}

bool UserDefaults::setData(const QString& key, const QByteArray& value) {
    return set(key, QJsonObject{{base64Key, QString::fromLatin1(value.toBase64())}});
}

bool UserDefaults::removeObject(const QString& key) {
    if (!values.remove(key)) return true;
    return persist();
}

bool UserDefaults::set(const QString& key, const QJsonValue& value) {
    values.insert(key, value);
    return persist();
}

bool UserDefaults::persist() {
    if (!writable) {
        error =
            QStringLiteral("the unreadable file %1 could not be set aside, so it is left as it is").arg(path);
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    QJsonObject object;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        object.insert(it.key(), it.value());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0 ||
        !file.commit()) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    error.clear();
    return true;
}
