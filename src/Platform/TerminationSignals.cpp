// SPDX-License-Identifier: MIT
#include "Platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Carries termination signals out of signal context and into the Qt event loop. forward() writes
// one byte per signal into the pipe, and the socket notifier then runs readPending(), which emits
// received() for each byte. The pipe is global because a signal handler gets no object pointer, so
// one installed object holds it at a time.
int pipeEnds[2] = {-1, -1};
constexpr int watched[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void forward(int signal) {
    // write() may change errno while the interrupted code is about to read its own, so the old
    // value is put back.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

void restoreDefaults() {
    for (int signal : watched)
        std::signal(signal, SIG_DFL);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action = {};
    action.sa_handler = forward;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : watched) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            restoreDefaults();
            return;
        }
    }
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier) return;
    // The handlers go before the pipe closes, or a late signal would write to a closed descriptor.
    restoreDefaults();
    delete notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPending() {
    unsigned char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1)
        emit received(number);
}
