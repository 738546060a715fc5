// SPDX-License-Identifier: MIT
#pragma once

#include "Platform/DesktopEntries.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <sys/types.h>

// Which desktop application each of the user's processes belongs to, in this order: the systemd app
// unit of its cgroup, GIO_LAUNCHED_DESKTOP_FILE (when _PID names the process itself), its executable
// against the installed entries (for a launcher or an interpreter, what its arguments run).
class ProcessApps {
  public:
    ProcessApps(QString procRoot, const DesktopEntries* entries, uid_t user);
    // Other entries: every process is read again at the next scan, whose changes are still told
    // against the last answer.
    void setEntries(const DesktopEntries* entries);

    // The apps that came and went between two scans.
    struct Changes {
        QSet<QString> added;
        QSet<QString> removed;
        bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
    };

    // The ids of all the user's processes; processes in excludedUnit are left out. A process is read
    // once (known by its pid, start time and name, which an exec changes; one younger than a second is
    // read again, as it may not have done its exec yet); gone ones are forgotten.
    QSet<QString> scan(const std::optional<QString>& excludedUnit = std::nullopt) const;
    // The same scan, told as what differs from the previous one's answer.
    Changes scanChanges(const std::optional<QString>& excludedUnit = std::nullopt) const;
    // Whether the last scan found every one of the user's processes in an app unit, so that unit
    // events tell of every launch and exit.
    bool lastScanAllInAppUnits() const { return allInUnits; }
    // How many processes the last scan read in full (those it had not seen before).
    int lastScanReadCount() const { return readCount; }
    // The next scan reads the cgroup again of each process last read outside an app unit that started
    // less than a minute ago, so one a launcher moved into a unit after its first reading (as desktops
    // do right after the start) counts as that unit's app: one small read each, asked when a unit
    // appears.
    void recheckUnits() const { unitsToRecheck = true; }
    // The id of one process, read afresh; absent when it has none or is gone.
    std::optional<QString> appForProcess(int pid) const;
    // The id an app unit names: the unescaped unit text when the entries know it whole, else its id part.
    std::optional<QString> appForUnit(const QString& unitName) const;

  private:
    struct Process {
        QByteArray identity; // name and start time, from the stat line; empty when unknown
        std::optional<QString> id;
        std::optional<QString> unit;
        qint64 startTicks = -1; // since boot, from the stat line; -1 when unknown
        ino_t inode = 0;        // of its /proc folder
        bool settled = false;   // known for good: not read again while it runs
        bool isOthers = false;  // another user's: never an app of ours
        quint64 generation = 0; // of the last scan that found it
    };
    Process read(const QString& dir, int pid) const;
    void recheckUnit(Process& process, int procFd, const char* pid) const;
    std::optional<QString> fromEnvironment(const QString& dir, int pid) const;
    std::optional<QString> fromExecutable(const QString& dir) const;
    std::optional<QString> fromArguments(const QString& dir, const QString& program) const;

    QString root;
    const DesktopEntries* index;
    uid_t uid;
    mutable QHash<QString, std::optional<QString>> executables;
    mutable QHash<int, Process> known;
    mutable QSet<QString> lastApps;
    mutable bool allInUnits = true;
    mutable int readCount = 0;
    mutable quint64 generation = 0;
    mutable bool unitsToRecheck = false;
};
