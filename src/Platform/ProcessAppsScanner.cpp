// SPDX-License-Identifier: MIT
#include "Platform/ProcessAppsScanner.h"

#include <QThread>

// Runs the scans on the scanner's thread. It keeps one ProcessApps between runs, since each result
// is the difference from the scan before.
class ProcessAppsScanner::Worker : public QObject {
  public:
    Worker(QString procRoot, QStringList applicationDirs, uid_t user)
        : root(std::move(procRoot)), dirs(std::move(applicationDirs)), uid(user) {}

    Result run(const std::optional<QString>& excludedUnit, bool reindex, bool recheckUnits) {
        Result result;
        // The first run builds the index even when no reindex was asked, so apps exists from here
        // on.
        if (!entries || reindex) {
            entries = std::make_shared<const DesktopEntries>(dirs);
            result.entries = entries;
            // What the processes are is read again under the new entries; the answer is still told
            // against the last one.
            if (apps)
                apps->setEntries(entries.get());
            else
                apps = std::make_unique<ProcessApps>(root, entries.get(), uid);
        }
        if (recheckUnits) apps->recheckUnits();
        result.changes = apps->scanChanges(excludedUnit);
        result.allInAppUnits = apps->lastScanAllInAppUnits();
        return result;
    }

  private:
    QString root;
    QStringList dirs;
    uid_t uid;
    std::shared_ptr<const DesktopEntries> entries;
    // Declared after entries, so it is destroyed first: it holds a plain pointer into them.
    std::unique_ptr<ProcessApps> apps;
};

ProcessAppsScanner::ProcessAppsScanner(QString procRoot, QStringList applicationDirs, uid_t user,
                                       QObject* parent)
    : QObject(parent), thread(std::make_unique<QThread>()),
      worker(new Worker(std::move(procRoot), std::move(applicationDirs), user)) {
    thread->setObjectName(QStringLiteral("process-apps"));
    worker->moveToThread(thread.get());
    // The worker has no parent, as moveToThread() requires, so the end of the thread is what frees
    // it.
    connect(thread.get(), &QThread::finished, worker, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
}

ProcessAppsScanner::~ProcessAppsScanner() {
    thread->quit();
    // The wait is needed because a running scan still uses this object to post its result, and a
    // QThread must not be destroyed while it runs.
    thread->wait();
}

void ProcessAppsScanner::requestScan(const std::optional<QString>& excludedUnit) {
    exclusion = excludedUnit;
    pending = true;
    // During a scan only the wish is stored: three requests then lead to one further scan, with
    // the third one's exclusion.
    if (!running) post();
}

void ProcessAppsScanner::requestReindex() {
    reindexPending = true;
    requestScan(exclusion);
}

void ProcessAppsScanner::post() {
    running = true;
    pending = false;
    // Both flags are taken and cleared here, so a request that arrives during this scan sets them
    // anew for the next.
    const bool reindex = std::exchange(reindexPending, false);
    const bool recheck = std::exchange(unitsToRecheck, false);
    // Copied for the lambda, so the worker's thread does not read a member the owner may be
    // changing.
    const std::optional<QString> excluded = exclusion;
    QMetaObject::invokeMethod(
        worker,
        [this, excluded, reindex, recheck, w = worker] {
            Result result = w->run(excluded, reindex, recheck);
            // Back on the owner's thread; dropped with the scanner if it is gone by then.
            QMetaObject::invokeMethod(
                this, [this, result = std::move(result)]() mutable { finished(std::move(result)); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void ProcessAppsScanner::finished(Result result) {
    running = false;
    // Read before post(), which clears pending.
    result.morePending = pending;
    // Posting before the signal means a slot that requests a scan finds running set and only marks
    // it pending, instead of queueing a second one alongside.
    if (pending) post();
    emit scanned(result);
}
