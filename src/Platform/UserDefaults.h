// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

// The per-user preference store: one JSON file that keeps the kinds apart (true/false are Booleans, whole
// numbers integers, strings text, data as {"base64": "..."}). Every change is written to the file at once
// and atomically. A file that cannot be read is kept aside under a new name and the store starts empty.
// Errors come back as values; the caller logs them.
class UserDefaults {
  public:
    struct SetAside {
        QString reason; // why the file could not be read
        QString keptAs; // where it is now; empty when it could not be moved
    };

    explicit UserDefaults(const QString& filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // $XDG_CONFIG_HOME/vellmora/defaults.json (~/.config when the variable is unset).
    static QString standardFilePath();

    QString filePath() const { return path; }
    // What happened to an unreadable file at start; none when it was read or absent.
    const std::optional<SetAside>& setAside() const { return aside; }

    // The stored object: bool, qlonglong, double, QString, QByteArray, or a QJsonValue of any other JSON
    // kind; an invalid QVariant when nothing is stored.
    QVariant object(const QString& key) const;
    // Every key with its object.
    QMap<QString, QVariant> dictionaryRepresentation() const;

    // Each returns whether the file was written; the value stays in memory either way.
    bool setBool(const QString& key, bool value);
    bool setInteger(const QString& key, qint64 value);
    bool setString(const QString& key, const QString& value);
    bool setData(const QString& key, const QByteArray& value);
    bool removeObject(const QString& key);

    // Why the last write failed.
    QString writeError() const { return error; }

  private:
    bool set(const QString& key, const QJsonValue& value);
    void load();
    bool persist();

    QString path;
    QMap<QString, QJsonValue> values;
    std::optional<SetAside> aside;
    bool writable = true; // false when an unreadable file could not be moved out of the way
    QString error;
};
