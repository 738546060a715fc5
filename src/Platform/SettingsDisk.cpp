// SPDX-License-Identifier: MIT
#include "Platform/SettingsDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int writeAttempts = 8;

// Oldest first: the stamp, then the number a later copy in the same second gets (none counts as 1).
std::pair<QString, int> copyOrder(const QString& name) {
    const qsizetype at = name.lastIndexOf(QLatin1String(".broken-"));
    const QString rest = name.mid(at + 8);
    const QString stamp = rest.left(15);
    const int n = rest.size() > 16 ? rest.mid(16).toInt() : 1;
    return {stamp, n};
}

// A name after every copy already kept, so the names sort in the order the copies were made.
QString asideName(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".broken-") + stamp;
    const QFileInfo file(base);
    int last = 0;
    for (const QString& name : file.dir().entryList(
             {file.fileName() + u'*'}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        last = std::max(last, copyOrder(name).second);
    return last == 0 ? base : base + u'-' + QString::number(last + 1);
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

SettingsDisk::Snapshot snapshotOf(const struct stat& st) {
    SettingsDisk::Snapshot snapshot;
    snapshot.device = st.st_dev;
    snapshot.inode = st.st_ino;
    snapshot.size = st.st_size;
    snapshot.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return snapshot;
}

// What is at a path: nothing, a regular file of at most `cap` bytes with its contents, or something that
// is not read (with why). Nothing here waits: a FIFO or device is never opened, and the open that reads
// is non-blocking and checked again on the open descriptor, since the name may change in between.
struct FileRead {
    enum class Kind { absent, contents, unusable };
    Kind kind = Kind::absent;
    SettingsDisk::Snapshot snapshot;
    QString reason;
};

FileRead unusable(const QString& reason) {
    return FileRead{FileRead::Kind::unusable, {}, reason};
}

FileRead readFile(const QString& path, qint64 cap) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead{} : unusable(errnoText(errno));
    if (::stat(name.constData(), &st) != 0) return unusable(errnoText(errno));
    const auto check = [cap](const struct stat& s) -> std::optional<QString> {
        if (!S_ISREG(s.st_mode)) return kindOf(s.st_mode);
        if (s.st_size > cap) return QStringLiteral("larger than %1 bytes").arg(cap);
        return std::nullopt;
    };
    if (const auto reason = check(st)) return unusable(*reason);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return unusable(errnoText(errno));
    FileRead read{FileRead::Kind::contents, {}, {}};
    if (::fstat(fd, &st) != 0) {
        read = unusable(errnoText(errno));
    } else if (const auto reason = check(st)) {
        read = unusable(*reason);
    } else {
        read.snapshot = snapshotOf(st);
        QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, cap)) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read = unusable(errnoText(errno));
                break;
            }
            if (n == 0) break;
            got += n;
            // It grew while read: keep going up to the cap, and no further.
            if (got == bytes.size() && got <= cap) bytes.resize(std::min<qsizetype>(got * 2, cap + 1));
        }
        if (read.kind == FileRead::Kind::contents && got > cap)
            read = unusable(QStringLiteral("larger than %1 bytes").arg(cap));
        bytes.resize(got);
        read.snapshot.bytes = bytes;
    }
    ::close(fd);
    return read;
}

Result<void> writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Error{errnoText(errno)};
        done += n;
    }
    if (::fsync(fd) != 0) return Error{errnoText(errno)};
    return {};
}
} // namespace

SettingsDisk::Look SettingsDisk::look(Moment moment) {
    using Kind = Look::Kind;
    const FileRead read = readFile(path, limit.maximumSize);
    if (read.kind == FileRead::Kind::absent) {
        known.reset();
        inFile.clear();
        broken.reset();
        writable = true;
        return Look{.kind = Kind::absent};
    }
    QString reason;
    if (read.kind == FileRead::Kind::unusable) {
        reason = read.reason;
    } else {
        if (moment != Moment::start && known && *known == read.snapshot) return Look{.kind = Kind::same};
        auto parsed = SettingsText::parse(read.snapshot.bytes);
        if (parsed) {
            known = read.snapshot;
            inFile = *parsed;
            broken.reset();
            writable = true;
            return Look{.kind = Kind::read, .entries = std::move(*parsed)};
        }
        reason = parsed.error().message;
        // Half-written files are common while someone edits: a write waits until it has stayed so.
        if (moment == Moment::change) {
            (void)settled(read.snapshot);
            return Look{.kind = Kind::unparsable};
        }
        // One that could not be moved aside before is not waited for again.
        if (moment == Moment::write && writable && !settled(read.snapshot))
            return Look{.kind = Kind::deferred,
                        .retryInMs = std::max<qint64>(1, limit.settleMs - brokenSince.elapsed())};
    }
    // Something that is not a file we may read: only a write, or the start, moves it aside.
    if (moment == Moment::change) return Look{.kind = Kind::unparsable};
    SetAside kept = keepAside(reason);
    return Look{.kind = writable ? Kind::keptAside : Kind::blocked, .aside = std::move(kept)};
}

SettingsDisk::Written SettingsDisk::write(const SettingsText::Entries& entries, const Changes& changes) {
    using Kind = Look::Kind;
    Written out;
    SettingsText::Entries merged = entries;
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        // What the user changed by hand since our last look goes into the same write.
        Look seen = look(Moment::write);
        switch (seen.kind) {
        case Kind::deferred:
            out.retryInMs = seen.retryInMs;
            return out;
        case Kind::blocked:
            out.keptAside << *seen.aside;
            out.failure = notWritable();
            return out;
        case Kind::keptAside:
            out.keptAside << *seen.aside;
            break;
        case Kind::read:
            merged = seen.entries;
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
                if (*it)
                    merged.insert(it.key(), **it);
                else
                    merged.remove(it.key());
            }
            out.readIn = std::move(seen.entries);
            break;
        case Kind::same:
        case Kind::absent:
        case Kind::unparsable:
            break;
        }
        const QByteArray bytes = SettingsText::assemble(merged);
        // Never a file this store would refuse to read back: the file keeps what it held for these keys,
        // so later writes of other keys still go through.
        if (bytes.size() > limit.maximumSize) {
            SettingsText::Entries own;
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
                if (const auto was = inFile.constFind(it.key()); was != inFile.constEnd())
                    own.insert(it.key(), *was);
            out.refusedAgainst = std::move(own);
            out.failure = Error{QStringLiteral("%1 bytes of settings are more than the file may hold (%2)")
                                    .arg(bytes.size())
                                    .arg(limit.maximumSize)};
            return out;
        }
        // The file already says it all (a removal of a key it lacks, a value it holds).
        if (known && known->bytes == bytes) return out;
        const auto replaced = replaceWith(bytes);
        if (!replaced) {
            out.failure = replaced.error();
            return out;
        }
        if (*replaced) {
            inFile = std::move(merged);
            return out;
        }
    }
    out.failure = Error{path + QStringLiteral(": it changed during each of %1 writes").arg(writeAttempts)};
    return out;
}

bool SettingsDisk::settled(const Snapshot& seen) {
    if (!broken || !(*broken == seen)) {
        broken = seen;
        brokenSince.start();
    }
    return brokenSince.elapsed() >= limit.settleMs;
}

SettingsDisk::SetAside SettingsDisk::keepAside(const QString& reason) {
    known.reset();
    inFile.clear();
    broken.reset();
    const QString keptAs = asideName(path);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(keptAs).constData()) == 0) {
        writable = true;
        SetAside kept{reason, keptAs, {}};
        pruneCopies(kept.removedCopies);
        return kept;
    }
    // Never write over a file we could not read and could not move.
    writable = false;
    return SetAside{reason, QString(), {}};
}

void SettingsDisk::pruneCopies(QStringList& removed) {
    const QFileInfo file(path);
    QDir folder(file.absolutePath());
    QStringList copies = folder.entryList({file.fileName() + QStringLiteral(".broken-*")},
                                          QDir::Files | QDir::System | QDir::Hidden);
    std::sort(copies.begin(), copies.end(),
              [](const QString& a, const QString& b) { return copyOrder(a) < copyOrder(b); });
    // A kept-aside folder is never removed here: only files count and go.
    for (qsizetype i = 0; i + limit.keptCopies < copies.size(); ++i)
        if (folder.remove(copies.at(i))) removed << folder.filePath(copies.at(i));
}

Result<QString> SettingsDisk::keepCopy() {
    const QString copy = asideName(path);
    QFile file(path);
    if (!file.copy(copy)) return Error{file.errorString()};
    QStringList removed;
    pruneCopies(removed);
    return copy;
}

// Writes the bytes beside the file and swaps them in only where the file is still the one last read (or
// still absent); false when it was not, so the caller reads it again.
Result<bool> SettingsDisk::replaceWith(const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return Error{QStringLiteral("cannot create the folder %1").arg(folder)};
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Error{path + QStringLiteral(": ") + errnoText(errno)};
    struct stat st = {};
    if (known && ::stat(target.constData(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    const auto written = writeAll(fd, bytes);
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    const auto fail = [&](const QString& why) -> Result<bool> {
        ::unlink(temp.constData());
        return Error{path + QStringLiteral(": ") + why};
    };
    if (!written) return fail(written.error().message);
    if (!statted) return fail(errnoText(errno));
    Snapshot ours = snapshotOf(st);
    ours.bytes = bytes;

    if (!known) {
        // Nothing was there: a file that appeared meanwhile is the user's and is read first.
        if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            if (error != EINVAL && error != ENOSYS) {
                ::unlink(temp.constData());
                if (error == EEXIST) return false;
                return Error{path + QStringLiteral(": ") + errnoText(error)};
            }
            // A file system without the flag: a hard link fails the same way where a name exists.
            const bool linked = ::link(temp.constData(), target.constData()) == 0;
            const int linkError = errno;
            ::unlink(temp.constData());
            if (!linked) {
                if (linkError == EEXIST) return false;
                return Error{path + QStringLiteral(": ") + errnoText(linkError)};
            }
        }
        known = ours;
        return true;
    }
    // The file must still be the one last read: checked just before the swap, since a reader would
    // otherwise see ours for a moment before an edit made while ours was written goes back.
    if (const FileRead now = readFile(path, limit.maximumSize);
        now.kind != FileRead::Kind::contents || !(now.snapshot == *known)) {
        ::unlink(temp.constData());
        return false;
    }
    // Swap, then look at what came out: it must be the file just checked. Anything else is an edit made
    // in between, which goes back in place of ours to be read and merged.
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
        const FileRead out = readFile(QFile::decodeName(temp), limit.maximumSize);
        if (out.kind == FileRead::Kind::contents && out.snapshot == *known) {
            ::unlink(temp.constData());
            known = ours;
            return true;
        }
        ::rename(temp.constData(), target.constData());
        return false;
    }
    const int error = errno;
    if (error == ENOENT) {
        // The file went since it was read: start again from nothing.
        ::unlink(temp.constData());
        known.reset();
        return false;
    }
    if (error != EINVAL && error != ENOSYS) return fail(errnoText(error));
    // A file system that cannot swap: replace right after the check.
    if (::rename(temp.constData(), target.constData()) != 0) return fail(errnoText(errno));
    known = ours;
    return true;
}

Error SettingsDisk::notWritable() const {
    return Error{
        QStringLiteral("the unreadable file %1 could not be set aside, so it is left as it is").arg(path)};
}
