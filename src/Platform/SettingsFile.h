// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Platform/SettingsText.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <optional>
#include <sys/types.h>

class InotifyWatcher;

// The per-user preference store: one JSON file that keeps the kinds apart (true/false are Booleans, whole
// numbers integers, strings text, data as {"base64": "..."}, other JSON kept as it is). Every change is
// written to the file at once and atomically. The file is the user's too: edits made by hand while the
// store runs are read in (when the file changes, and again before every write), keys the store does not
// know are kept as their text, a write never replaces a file other than the one it has just read, and a
// file that cannot be read is kept aside under a new name before anything is written over it. Only a
// regular file up to maximumSize is read, with a non-blocking open. Errors come back as values; the
// caller logs them.
class SettingsFile : public QObject {
    Q_OBJECT
  public:
    struct SetAside {
        QString reason;            // why the file could not be read
        QString keptAs;            // where it is now; empty when it could not be moved
        QStringList removedCopies; // older kept copies removed to keep only the newest few
    };
    struct Limits {
        qint64 maximumSize = 1024 * 1024; // a larger file is kept aside unread
        // How long a file that does not parse must stay so before a write keeps it aside: an editor
        // saving in place leaves it half written for a moment.
        int settleMs = 1500;
        int keptCopies = 5; // the newest copies of kept-aside files; older ones are removed
    };

    explicit SettingsFile(const QString& filePath) : SettingsFile(filePath, Limits{}) {}
    SettingsFile(const QString& filePath, Limits limits);
    ~SettingsFile() override;

    // $XDG_CONFIG_HOME/vellmora/defaults.json (~/.config when the variable is unset or not absolute).
    static QString standardFilePath();

    QString filePath() const { return path; }
    const Limits& limits() const { return limit; }
    // What happened to an unreadable file at start; none when it was read or absent.
    const std::optional<SetAside>& setAside() const { return aside; }

    // Reads the file again now if it changed since this store last read or wrote it. An unreadable file
    // is left as it is (it may be half written); the next write keeps it aside.
    void reload();

    // Copies the file as it is now beside it under a new name; where the copy is.
    Result<QString> keepCopy();

    // The stored object: bool, qlonglong, double, QString, QByteArray, or a QJsonValue of any other JSON
    // kind; an invalid QVariant when nothing is stored.
    QVariant object(const QString& key) const;
    // Every key with its object.
    QMap<QString, QVariant> dictionaryRepresentation() const;

    // Each returns whether the file was written (or, while a hand edit leaves the file unparsable, will
    // be once it settles); the value stays in memory either way.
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
    // A write put off while the file settled failed when it was tried again.
    void writeFailed(const QString& message);

  public:
    // The file as this store last read or wrote it: which inode, its size and time, and its bytes.
    struct Snapshot {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        QByteArray bytes;
        bool sameFileAs(const Snapshot& other) const {
            return device == other.device && inode == other.inode && size == other.size &&
                   modifiedNs == other.modifiedNs;
        }
        bool operator==(const Snapshot& other) const { return sameFileAs(other) && bytes == other.bytes; }
    };

  private:
    enum class Moment { start, change, write };
    enum class Taken { read, deferred, blocked };

    Result<void> change(const QString& key, std::optional<SettingsText::Entry> entry);
    Taken take(Moment moment);
    void takeEntries(const SettingsText::Entries& read);
    bool settled(const Snapshot& broken);
    SetAside keepAside(const QString& reason);
    void pruneCopies(QStringList& removed);
    Result<void> flush();
    void dropPending();
    Result<bool> replaceWith(const QByteArray& bytes);
    Error notWritable() const;
    void watch();
    void onEntryChanged(const QString& folder, const QString& name);

    QString path;
    Limits limit;
    SettingsText::Entries entries;
    // The program's changes not yet in the file (none for a removal), kept over what a re-read brings.
    QMap<QString, std::optional<SettingsText::Entry>> pending;
    std::optional<SetAside> aside;
    bool writable = true; // false while an unreadable file could not be moved out of the way
    std::optional<Snapshot> known;
    // An unparsable file seen while running and since when; a write keeps it aside once it has settled.
    std::optional<Snapshot> broken;
    QElapsedTimer brokenSince;
    QTimer retry;
    std::unique_ptr<InotifyWatcher> watcher;
};
