// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (logout, kill, Control-C, the terminal it started from closing) into
// a call on the event loop, so the process quits through its normal path. The handler only writes the
// signal's number into a pipe.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up; the default actions then stay.
    bool isInstalled() const { return notifier != nullptr; }

  signals:
    void received(int signal);

  private:
    void readPending();

    QSocketNotifier* notifier = nullptr;
};
