// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"
#include "Platform/SettingsText.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// The settings file on disk. It reads only a regular file up to the size cap, with a non-blocking open,
// and replaces the file only where it is still the one it last read or wrote, so a hand edit saved in
// between is read and merged rather than lost; what cannot be read is kept aside under a new name before
// anything is written over it. Every call waits for the disk; one thread at a time uses it.
class SettingsDisk {
  public:
    struct Limits {
        // A larger file is kept aside unread, and a write that would make one is refused: room for ten
        // thousand rules of a few apps each, while a runaway file or a device is never read.
        qint64 maximumSize = 16 * 1024 * 1024;
        // How long a file that does not parse must stay so before a write keeps it aside: an editor
        // saving in place leaves it half written for a moment.
        int settleMs = 1500;
        int keptCopies = 5; // the newest copies of kept-aside files; older ones are removed
    };
    struct SetAside {
        QString reason;            // why the file could not be read
        QString keptAs;            // where it is now; empty when it could not be moved
        QStringList removedCopies; // older kept copies removed to keep only the newest few
    };
    // The file as last read or written: which inode, its size and time, and its bytes.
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
    // The program's changes not yet in the file, by key; none for a removal.
    using Changes = QMap<QString, std::optional<SettingsText::Entry>>;
    // At the start an unreadable file is kept aside; while running only a write does that, and a file
    // that does not parse is first given time to settle.
    enum class Moment { start, change, write };

    struct Look {
        enum class Kind {
            same,       // as last read or written
            absent,     // no file: what is in memory stays, the next write puts it back
            read,       // another text, read into entries
            unparsable, // left as it is for now: it may be half written
            deferred,   // a write waits retryInMs for it to settle
            keptAside,  // moved out of the way (aside says where); a write goes on
            blocked,    // could not be read nor moved: never written over
        };
        Kind kind = Kind::same;
        SettingsText::Entries entries = {};
        std::optional<SetAside> aside = {};
        qint64 retryInMs = 0;
    };
    struct Written {
        std::optional<SettingsText::Entries> readIn; // a hand edit found on the way, merged under the changes
        QList<SetAside> keptAside;
        qint64 retryInMs = -1; // put off while an unparsable file settles; the changes wait
        std::optional<Error> failure;
        // The file would grow over the cap: the changes are dropped, and these are the file's own
        // values for their keys (none where it holds the key not at all).
        std::optional<SettingsText::Entries> refusedAgainst;
    };

    SettingsDisk(QString filePath, Limits limits) : path(std::move(filePath)), limit(limits) {}

    const QString& filePath() const { return path; }
    const Limits& limits() const { return limit; }

    Look look(Moment moment);
    // Puts the entries in the file, after merging the changes into a hand edit found there.
    Written write(const SettingsText::Entries& entries, const Changes& changes);
    // Copies the file as it is now beside it under a new name; where the copy is.
    Result<QString> keepCopy();

  private:
    bool settled(const Snapshot& seen);
    SetAside keepAside(const QString& reason);
    void pruneCopies(QStringList& removed);
    Result<bool> replaceWith(const QByteArray& bytes);
    Error notWritable() const;

    QString path;
    Limits limit;
    bool writable = true; // false while an unreadable file could not be moved out of the way
    std::optional<Snapshot> known;
    SettingsText::Entries inFile; // the entries of known
    // An unparsable file seen while running and since when; a write keeps it aside once it has settled.
    std::optional<Snapshot> broken;
    QElapsedTimer brokenSince;
};
