// SPDX-License-Identifier: MIT
#include "Platform/SettingsFile.h"

#include "Platform/XdgBaseDirectories.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
const QString base64Key = QStringLiteral("base64");

std::optional<QByteArray> dataOf(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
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
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = path + QStringLiteral(".broken-") + stamp + u'-' + QString::number(n);
    return name;
}
} // namespace

SettingsFile::SettingsFile(const QString& filePath) : path(filePath) {
    load(Moment::start);
    watch();
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::standardFilePath() {
    return XdgBaseDirectories::configHome() + QStringLiteral("/vellmora/defaults.json");
}

void SettingsFile::watch() {
    // The watcher needs an event loop's thread; a store made before the application is never watched.
    if (!QCoreApplication::instance()) return;
    if (!watcher) {
        watcher = std::make_unique<QFileSystemWatcher>();
        const auto changed = [this] {
            watch();
            reload();
        };
        connect(watcher.get(), &QFileSystemWatcher::fileChanged, this, changed);
        connect(watcher.get(), &QFileSystemWatcher::directoryChanged, this, changed);
    }
    // The folder too: a replace by rename swaps the file's inode, and the file's own watch ends with it.
    const QString folder = QFileInfo(path).absolutePath();
    if (!watcher->directories().contains(folder) && QFileInfo(folder).isDir()) watcher->addPath(folder);
    if (!watcher->files().contains(path) && QFileInfo::exists(path)) watcher->addPath(path);
}

void SettingsFile::reload() {
    load(Moment::change);
}

void SettingsFile::load(Moment moment) {
    const QFileInfo info(path);
    // A file that went away keeps what is in memory: the next write puts it back.
    if (!info.exists() && !info.isSymLink()) {
        known.reset();
        writable = true;
        return;
    }
    QString reason;
    QFile file(path);
    QMap<QString, QJsonValue> read;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        if (moment != Moment::start && known && bytes == *known) return;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            reason =
                parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset);
        else if (!document.isObject())
            reason = QStringLiteral("not a JSON object");
        else {
            const QJsonObject stored = document.object();
            for (auto it = stored.begin(); it != stored.end(); ++it)
                read.insert(it.key(), it.value());
            known = bytes;
        }
    }
    file.close();
    if (reason.isEmpty()) {
        writable = true;
        QStringList changed;
        for (auto it = read.constBegin(); it != read.constEnd(); ++it)
            if (values.value(it.key()) != *it || !values.contains(it.key())) changed << it.key();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (!read.contains(it.key())) changed << it.key();
        values = read;
        if (moment != Moment::start && !changed.isEmpty()) emit externalChange(changed);
        return;
    }
    // Half-written files are common while someone edits; only a write moves the file aside.
    if (moment == Moment::change) return;
    const SetAside kept = keepAside(reason);
    if (moment == Moment::start) {
        values.clear();
        aside = kept;
    } else {
        emit keptAside(kept);
    }
}

SettingsFile::SetAside SettingsFile::keepAside(const QString& reason) {
    known.reset();
    const QString keptAs = asideName(path);
    if (QFile::rename(path, keptAs)) {
        writable = true;
        return SetAside{reason, keptAs};
    }
    // Never write over a file we could not read and could not move.
    writable = false;
    return SetAside{reason, QString()};
}

Result<QString> SettingsFile::keepCopy() const {
    const QString copy = asideName(path);
    QFile file(path);
    if (!file.copy(copy)) return Error{file.errorString()};
    return copy;
}

QVariant SettingsFile::object(const QString& key) const {
    const auto it = values.constFind(key);
    if (it == values.constEnd()) return {};
    return toObject(*it);
}

QMap<QString, QVariant> SettingsFile::dictionaryRepresentation() const {
    QMap<QString, QVariant> all;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        all.insert(it.key(), toObject(*it));
    return all;
}

Result<void> SettingsFile::setBool(const QString& key, bool value) {
    return set(key, value);
}
Result<void> SettingsFile::setInteger(const QString& key, qint64 value) {
    return set(key, value);
}
Result<void> SettingsFile::setString(const QString& key, const QString& value) {
    return set(key, value);
}

Result<void> SettingsFile::setData(const QString& key, const QByteArray& value) {
    return set(key, QJsonObject{{base64Key, QString::fromLatin1(value.toBase64())}});
}

Result<void> SettingsFile::setJson(const QString& key, const QJsonValue& value) {
    return set(key, value);
}

Result<void> SettingsFile::removeObject(const QString& key) {
    load(Moment::write);
    if (!values.remove(key)) return writable ? Result<void>() : notWritable();
    return persist();
}

Result<void> SettingsFile::set(const QString& key, const QJsonValue& value) {
    // What the user changed by hand since our last look goes into the same write.
    load(Moment::write);
    values.insert(key, value);
    return persist();
}

Result<void> SettingsFile::persist() {
    if (!writable) return notWritable();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return Error{QStringLiteral("cannot create the folder %1").arg(folder)};
    QJsonObject object;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray bytes = QJsonDocument(object).toJson();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        return Error{path + QStringLiteral(": ") + file.errorString()};
    known = bytes;
    watch();
    return {};
}

Error SettingsFile::notWritable() const {
    return Error{
        QStringLiteral("the unreadable file %1 could not be set aside, so it is left as it is").arg(path)};
}
