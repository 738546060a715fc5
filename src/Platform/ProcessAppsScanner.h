// SPDX-License-Identifier: MIT
#pragma once

#include "Platform/ProcessApps.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>

class QThread;

// The running apps read from /proc on a thread of its own: the installed entries are indexed there and
// each scan hands the owner's thread only what changed. Requests made while a scan runs become one
// more scan, with the latest exclusion.
class ProcessAppsScanner : public QObject {
    Q_OBJECT
  public:
    ProcessAppsScanner(QString procRoot, QStringList applicationDirs, uid_t user, QObject* parent = nullptr);
    // Waits for a scan under way.
    ~ProcessAppsScanner() override;

    struct Result {
        ProcessApps::Changes changes;
        bool allInAppUnits = true;
        std::shared_ptr<const DesktopEntries> entries; // set when the entries were read anew
        bool morePending = false;                      // another scan follows at once
    };

    // Processes in excludedUnit are left out (the unit is gone while /proc may still list them).
    void requestScan(const std::optional<QString>& excludedUnit = std::nullopt);
    // Reads the installed entries again, then scans.
    void requestReindex();
    // The next scan reads the cgroup again of processes last read outside an app unit (a unit appeared,
    // which a launcher may have moved its child into).
    void recheckUnits() { unitsToRecheck = true; }
    bool isBusy() const { return running; }

  signals:
    // On the owner's thread.
    void scanned(const ProcessAppsScanner::Result& result);

  private:
    class Worker;
    void post();
    void finished(Result result);

    std::unique_ptr<QThread> thread;
    Worker* worker = nullptr; // lives on thread
    bool running = false;
    bool pending = false;
    bool reindexPending = false;
    bool unitsToRecheck = false;
    std::optional<QString> exclusion;
};
