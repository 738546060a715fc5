// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QSocketNotifier;

// inotify watches on folders, delivered on the main thread: (folder, entry name, event mask).
class InotifyWatcher : public QObject {
    Q_OBJECT
  public:
    explicit InotifyWatcher(QObject* parent = nullptr);
    ~InotifyWatcher() override;

    Result<void> addWatch(const QString& folder, uint32_t mask);

  signals:
    void entryChanged(const QString& folder, const QString& name, uint32_t mask);

  private:
    void onReadable();

    int fd = -1;
    int openError = 0; // errno of a failed inotify_init1
    QSocketNotifier* notifier = nullptr;
    QHash<int, QString> folders;
};
