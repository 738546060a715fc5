// SPDX-License-Identifier: MIT
#include "Platform/InotifyWatcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

// Reports changes in watched folders as Qt signals. The constructor opens one inotify descriptor
// and ties it to the event loop, addWatch() maps each watch number to its folder, and onReadable()
// uses that map to turn kernel events into entryChanged(). If opening fails, the object stays
// usable and addWatch() returns the error.
InotifyWatcher::InotifyWatcher(QObject* parent) : QObject(parent) {
    // onReadable() reads until nothing is left, which would hang on a blocking descriptor.
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        openError = errno;
        return;
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &InotifyWatcher::onReadable);
}

InotifyWatcher::~InotifyWatcher() {
    // The notifier must go before the descriptor it watches is closed.
    delete notifier;
    if (fd >= 0) ::close(fd);
}

Result<void> InotifyWatcher::addWatch(const QString& folder, uint32_t mask) {
    if (fd < 0) return Error{QStringLiteral("no inotify: %1").arg(qt_error_string(openError))};
    const int wd = inotify_add_watch(fd, QFile::encodeName(folder).constData(), mask);
    if (wd < 0) return Error{QStringLiteral("cannot watch %1: %2").arg(folder, qt_error_string(errno))};
    // Adding a folder again yields the same watch number, so its entry is simply replaced.
    folders.insert(wd, folder);
    return {};
}

void InotifyWatcher::onReadable() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // len includes the padding after the name. p moves on before the continue below, which
            // would otherwise loop on the same event.
            p += sizeof(inotify_event) + event->len;
            // The kernel has dropped this watch, so its number no longer stands for the folder.
            if (event->mask & IN_IGNORED) {
                folders.remove(event->wd);
                continue;
            }
            // An event on the folder itself carries no name.
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            emit entryChanged(folders.value(event->wd), name, event->mask);
        }
    }
}
