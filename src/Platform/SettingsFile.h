// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Platform/SettingsDisk.h"
#include "Platform/SettingsText.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class InotifyWatcher;

// The per-user preference store: one JSON file that keeps the kinds apart (true/false are Booleans, whole
// numbers integers, strings text, data as {"base64": "..."}, other JSON kept as it is). The values live in
// memory; every change goes to the file at once, written on a thread of its own (SettingsDisk does the
// reading and the atomic replace), in order, the latest value of a key winning. The file is the user's
// too: edits made by hand while the store runs are read in (when the file changes, and again before every
// write), keys the store does not know are kept as their text, a write never replaces a file other than
// the one it has just read, and a file that cannot be read is kept aside under a new name before
// anything is written over it. Quitting, or destroying the store, waits for the writes still to do.
class SettingsFile : public QObject {
    Q_OBJECT
  public:
    using SetAside = SettingsDisk::SetAside;
    using Limits = SettingsDisk::Limits;

    explicit SettingsFile(const QString& filePath) : SettingsFile(filePath, Limits{}) {}
    SettingsFile(const QString& filePath, Limits limits);
    ~SettingsFile() override;

    // $XDG_CONFIG_HOME/vellmora/defaults.json (~/.config when the variable is unset or not absolute).
    static QString standardFilePath();

    QString filePath() const { return disk.filePath(); }
    const Limits& limits() const { return disk.limits(); }
    // What happened to an unreadable file at start; none when it was read or absent.
    const std::optional<SetAside>& setAside() const { return aside; }

    // Reads the file again now if it changed since this store last read or wrote it (after the writes
    // under way). An unreadable file is left as it is (it may be half written); the next write keeps it
    // aside.
    void reload();
    // Waits until every change made so far has been written, has failed, or waits for a hand edit to
    // settle; the last write's failure, if it failed (writeFailed told it too).
    Result<void> sync();

    // Copies the file as it is now beside it under a new name; where the copy is.
    Result<QString> keepCopy();

    // The stored object: bool, qlonglong, double, QString, QByteArray, or a QJsonValue of any other JSON
    // kind; an invalid QVariant when nothing is stored.
    QVariant object(const QString& key) const;
    // Every key with its object.
    QMap<QString, QVariant> dictionaryRepresentation() const;

    // Each takes the value at once and writes it in the background; a failure comes through writeFailed
    // and leaves the value in memory.
    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setJson(const QString& key, const QJsonValue& value);
    // A JSON value already rendered, by SettingsText::entry or put together as it would.
    void setEntry(const QString& key, const SettingsText::Entry& entry);
    void removeObject(const QString& key);

  signals:
    // An edit from outside was read in; the keys whose objects changed.
    void externalChange(const QStringList& keys);
    // An unreadable file was found before a write and kept aside (or could not be moved).
    void keptAside(const SettingsFile::SetAside& aside);
    // The changes of these keys could not be written (the values stay in memory, except for a change
    // that would take the file over its cap, which is dropped).
    void writeFailed(const QStringList& keys, const QString& message);

  private:
    void change(const QString& key, std::optional<SettingsText::Entry> entry);
    void requestWrite();
    void requestLook();
    void startNext();
    template <class Work> void runOnWriter(Work work);
    void deliverResults();
    void wrote(const SettingsDisk::Written& written, const SettingsDisk::Changes& changes,
               const QStringList& keys);
    bool stillPending(const QString& key, const std::optional<SettingsText::Entry>& change) const;
    void looked(const SettingsDisk::Look& seen);
    void takeEntries(const SettingsText::Entries& read);
    void watch();
    void onEntryChanged(const QString& folder, const QString& name);

    SettingsText::Entries entries;
    // The program's changes not yet in the file (none for a removal), kept over what a re-read brings.
    SettingsDisk::Changes pending;
    QStringList changedSinceWrite; // the keys set since the last write began, named if it fails
    std::optional<SetAside> aside;
    std::optional<Error> failure; // of the last write
    bool busy = false;            // the writer runs a look or a write
    bool writeWanted = false;     // changes came while it was busy
    bool lookWanted = false;      // the file changed while it was busy
    QTimer retry;                 // a write put off while a hand edit settles
    std::unique_ptr<InotifyWatcher> watcher;
    // Used on the writer thread, and on this one only while the writer is idle.
    SettingsDisk disk;
    std::mutex resultsLock;
    std::deque<std::function<void()>> results; // of the writer's work, to take in on this thread
    QThreadPool writer; // one thread; last, so it is gone (its work done) before what the work uses
};
