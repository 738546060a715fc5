// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QFileSystemWatcher;

// The per-user preference store: one JSON file that keeps the kinds apart (true/false are Booleans, whole
// numbers integers, strings text, data as {"base64": "..."}, other JSON kept as it is). Every change is
// written to the file at once and atomically. The file is the user's too: edits made by hand while the
// store runs are read in (when the file changes, and again before every write), keys the store does not
// know are kept, and a file that cannot be read is kept aside under a new name before anything is written
// over it. Errors come back as values; the caller logs them.
class SettingsFile : public QObject {
    Q_OBJECT
  public:
    struct SetAside {
        QString reason; // why the file could not be read
        QString keptAs; // where it is now; empty when it could not be moved
    };

    explicit SettingsFile(const QString& filePath);
    ~SettingsFile() override;

    // $XDG_CONFIG_HOME/vellmora/defaults.json (~/.config when the variable is unset or not absolute).
    static QString standardFilePath();

    QString filePath() const { return path; }
    // What happened to an unreadable file at start; none when it was read or absent.
    const std::optional<SetAside>& setAside() const { return aside; }

    // Reads the file again now if it changed since this store last read or wrote it. An unreadable file
    // is left as it is (it may be half written); the next write keeps it aside.
    void reload();

    // Copies the file as it is now beside it under a new name; where the copy is.
    Result<QString> keepCopy() const;

    // The stored object: bool, qlonglong, double, QString, QByteArray, or a QJsonValue of any other JSON
    // kind; an invalid QVariant when nothing is stored.
    QVariant object(const QString& key) const;
    // Every key with its object.
    QMap<QString, QVariant> dictionaryRepresentation() const;

    // Each returns whether the file was written; the value stays in memory either way.
    Result<void> setBool(const QString& key, bool value);
    Result<void> setInteger(const QString& key, qint64 value);
    Result<void> setString(const QString& key, const QString& value);
    Result<void> setData(const QString& key, const QByteArray& value);
    Result<void> setJson(const QString& key, const QJsonValue& value);
    Result<void> removeObject(const QString& key);

  signals:
    // An edit from outside was read in; the keys whose objects changed.
    void externalChange(const QStringList& keys);
    // An unreadable file was found before a write and kept aside (or could not be moved).
    void keptAside(const SettingsFile::SetAside& aside);

  private:
    enum class Moment { start, change, write };

    Result<void> set(const QString& key, const QJsonValue& value);
    void load(Moment moment);
    SetAside keepAside(const QString& reason);
    Result<void> persist();
    Error notWritable() const;
    void watch();

    QString path;
    QMap<QString, QJsonValue> values;
    std::optional<SetAside> aside;
    bool writable = true; // false while an unreadable file could not be moved out of the way
    // The file's bytes as this store last read or wrote them; a file that still holds them is unchanged.
    std::optional<QByteArray> known;
    std::unique_ptr<QFileSystemWatcher> watcher;
};
