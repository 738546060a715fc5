// SPDX-License-Identifier: MIT
#include "Platform/ProcFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace ProcFile {

// The view points into the caller's buffer and has no terminating zero. A longer file is cut at
// size without notice.
std::optional<std::string_view> read(const QString& path, char* buffer, size_t size) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    size_t total = 0;
    // A read of a /proc file may return fewer bytes than asked for, so only a return of 0 marks
    // the end.
    while (total < size) {
        const ssize_t n = ::read(fd, buffer + total, size - total);
        // A signal can interrupt the call before it reads a byte, which is no failure of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    ::close(fd);
    return std::string_view(buffer, total);
}

std::optional<QByteArray> readAll(const QString& path, size_t limit) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray data;
    char chunk[4096];
    // Files in /proc report a size of 0, so the data grows chunk by chunk instead of being sized
    // beforehand.
    while (static_cast<size_t>(data.size()) < limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(chunk, n);
    }
    ::close(fd);
    return data;
}

std::optional<QByteArray> readLine(const QString& path) {
    // sysfs attributes come whole in one read, so one read is enough here.
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of a program that another thread starts meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[256];
    ssize_t n;
    do
        n = ::read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n < 0) return std::nullopt;
    // An empty file gives n = 0 and so an empty line, which is present, not absent.
    QByteArray line(buffer, n);
    const auto end = line.indexOf('\n');
    if (end >= 0) line.truncate(end);
    return line.trimmed();
}

std::optional<QString> readLink(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    char target[PATH_MAX];
    // readlink writes no terminating zero, so its return value must supply the length below.
    const ssize_t n = ::readlink(name.constData(), target, sizeof target - 1);
    if (n < 0) return std::nullopt;
    return QFile::decodeName(QByteArray(target, n));
}

} // namespace ProcFile
