// SPDX-License-Identifier: MIT
#pragma once

#include "Platform/DesktopEntries.h"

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

    // The ids of all the user's processes; processes in excludedUnit are left out.
    QSet<QString> scan(const std::optional<QString>& excludedUnit = std::nullopt) const;
    // Whether the last scan found every one of the user's processes in an app unit, so that unit
    // events tell of every launch and exit.
    bool lastScanAllInAppUnits() const { return allInUnits; }
    // The id of one process; absent when it has none or is gone.
    std::optional<QString> appForProcess(int pid) const;
    // The id an app unit names: the unescaped unit text when the entries know it whole, else its id part.
    std::optional<QString> appForUnit(const QString& unitName) const;

  private:
    std::optional<QString> appForProcess(const QString& dir, int pid,
                                         const std::optional<QString>& excludedUnit, bool& excluded) const;
    std::optional<QString> fromEnvironment(const QString& dir, int pid) const;
    std::optional<QString> fromExecutable(const QString& dir) const;
    std::optional<QString> fromArguments(const QString& dir, const QString& program) const;

    QString root;
    const DesktopEntries* index;
    uid_t uid;
    mutable QHash<QString, std::optional<QString>> executables;
    mutable bool allInUnits = true;
    mutable bool inUnit = false; // of the process being read
};
