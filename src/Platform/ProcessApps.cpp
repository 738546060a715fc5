// SPDX-License-Identifier: MIT
#include "Platform/ProcessApps.h"

#include "Platform/AppUnit.h"
#include "Platform/LaunchTarget.h"
#include "Platform/ProcFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool isPid(const char* name) {
    if (name[0] < '1' || name[0] > '9') return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

struct Identity {
    QByteArray text; // name and start time: a reused pid has another start time, an exec another name
    qint64 startTicks = 0;
};

// The start of one of a process's files, in one read; absent when the process is gone.
template <size_t size>
std::optional<std::string_view> readOf(int procFd, const char* pid, const char* file, char (&buffer)[size]) {
    const QByteArray path = QByteArray(pid) + '/' + file;
    const int fd = ::openat(procFd, path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    return std::string_view(buffer, size_t(n));
}

// A process's identity, from its stat line; absent when the process is gone.
std::optional<Identity> identityOf(int procFd, const char* pid) {
    char buffer[1024];
    const auto read = readOf(procFd, pid, "stat", buffer);
    if (!read) return std::nullopt;
    const std::string_view line = *read;
    // The name may hold spaces and parentheses: it ends at the last ')'. The start time is field 22.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    std::string_view rest = line.substr(close + 1);
    for (int field = 2; field < 22; ++field) {
        const size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(blank + 1);
    }
    const std::string_view start = rest.substr(0, rest.find_first_of(" \n"));
    Identity identity{QByteArray(line.data() + open, qsizetype(close - open + 1)), 0};
    identity.text.append(start.data(), qsizetype(start.size()));
    bool ok = false;
    identity.startTicks = QByteArrayView(start.data(), qsizetype(start.size())).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return identity;
}

// Seconds since a process started; absent when the clock cannot tell.
std::optional<qint64> ageOf(qint64 startTicks) {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    return qint64(now.tv_sec) - startTicks / ticksPerSecond;
}

// Whether a process started long enough ago to have done its exec: one read between fork and exec would
// see the parent's program.
bool isSettled(qint64 startTicks) {
    return ageOf(startTicks).value_or(1) >= 1;
}

// Whether a process is young enough that a launcher may still move it into an app unit: desktops do so
// right after the start, a slow one within seconds.
bool mayStillMove(qint64 startTicks) {
    return ageOf(startTicks).value_or(0) < 60;
}

} // namespace

// Maps running processes to desktop application ids by reading their /proc directories. scan()
// walks the numeric directories owned by the user and asks the private appForProcess() about each,
// which tries the cgroup's unit, then the environment, then the executable or script. That method
// reports through inUnit whether a unit was found, and scan() gathers this into allInUnits. These
// flags and the executable cache change inside const methods, so calls on one object must not
// overlap. The entries are borrowed and may be null, in which case units and the environment still
// give answers.
ProcessApps::ProcessApps(QString procRoot, const DesktopEntries* entries, uid_t user)
    : root(std::move(procRoot)), index(entries), uid(user) {}

void ProcessApps::setEntries(const DesktopEntries* entries) {
    index = entries;
    known.clear();
    executables.clear();
}

QSet<QString> ProcessApps::scan(const std::optional<QString>& excludedUnit) const {
    scanChanges(excludedUnit);
    return lastApps;
}

ProcessApps::Changes ProcessApps::scanChanges(const std::optional<QString>& excludedUnit) const {
    readCount = 0;
    ++generation;
    const bool recheck = std::exchange(unitsToRecheck, false);
    if (DIR* dir = ::opendir(QFile::encodeName(root).constData())) {
        const int procFd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (!isPid(name)) continue;
            struct stat st = {};
            if (::fstatat(procFd, name, &st, 0) != 0) continue; // gone
            const int pid = atoi(name);
            auto old = known.find(pid);
            // The folder of a process that was not replaced keeps its inode: one call per known process.
            if (old != known.end() && old->settled && old->inode == st.st_ino) {
                old->generation = generation;
                if (recheck) recheckUnit(*old, procFd, name);
                continue;
            }
            // Else by pid and start time (a folder can get a new inode while its process lives on).
            // Without a stat line (a tree that has none) the process is read every time.
            const auto identity = identityOf(procFd, name);
            if (identity && old != known.end() && old->settled && old->identity == identity->text) {
                old->inode = st.st_ino;
                old->generation = generation;
                if (recheck) recheckUnit(*old, procFd, name);
                continue;
            }
            Process process;
            process.inode = st.st_ino;
            process.generation = generation;
            process.settled = identity && isSettled(identity->startTicks);
            if (identity) process.startTicks = identity->startTicks;
            if (identity) process.identity = identity->text;
            process.isOthers = st.st_uid != uid;
            if (!process.isOthers) {
                const Process read = this->read(root + QLatin1Char('/') + QLatin1String(name), pid);
                process.id = read.id;
                process.unit = read.unit;
                ++readCount;
            }
            known.insert(pid, std::move(process));
        }
        ::closedir(dir);
    }
    known.removeIf([this](const auto& entry) { return entry.value().generation != generation; });

    QSet<QString> apps;
    allInUnits = true;
    for (const Process& process : std::as_const(known)) {
        if (process.isOthers) continue;
        allInUnits = allInUnits && process.unit.has_value();
        if (process.id && !(excludedUnit && process.unit == excludedUnit)) apps.insert(*process.id);
    }
    Changes changes{apps - lastApps, lastApps - apps};
    lastApps = std::move(apps);
    return changes;
}

std::optional<QString> ProcessApps::appForProcess(int pid) const {
    return read(root + QLatin1Char('/') + QString::number(pid), pid).id;
}

std::optional<QString> ProcessApps::appForUnit(const QString& unitName) const {
    const auto unit = AppUnit::parse(unitName);
    if (!unit) return std::nullopt;
    // A snap's entry is normally <snap>_<app>; one named otherwise is found by the command it runs.
    if (!unit->snapCommand.isEmpty() && index && !index->contains(unit->applicationId))
        if (auto id = index->idForTarget({LaunchTarget::Kind::snap, unit->snapCommand})) return id;
    if (!unit->launcher.isEmpty() && index && !index->contains(unit->applicationId) &&
        index->contains(unit->unescapedRest))
        return unit->unescapedRest;
    return unit->applicationId;
}

void ProcessApps::recheckUnit(Process& process, int procFd, const char* pid) const {
    if (process.unit || process.isOthers || process.startTicks < 0 || !mayStillMove(process.startTicks))
        return;
    char buffer[4096];
    const auto cgroup = readOf(procFd, pid, "cgroup", buffer);
    if (!cgroup) return;
    if (auto unit = AppUnit::unitOfCgroup(QByteArrayView(cgroup->data(), qsizetype(cgroup->size())))) {
        process.id = appForUnit(*unit);
        process.unit = std::move(unit);
    }
}

ProcessApps::Process ProcessApps::read(const QString& dir, int pid) const {
    Process process;
    char buffer[4096];
    if (const auto cgroup = ProcFile::read(dir + QStringLiteral("/cgroup"), buffer, sizeof buffer)) {
        if (auto unit = AppUnit::unitOfCgroup(QByteArrayView(cgroup->data(), cgroup->size()))) {
            process.id = appForUnit(*unit);
            process.unit = std::move(unit);
            return process;
        }
    }
    process.id = fromEnvironment(dir, pid);
    if (!process.id) process.id = fromExecutable(dir);
    return process;
}

std::optional<QString> ProcessApps::fromEnvironment(const QString& dir, int pid) const {
    const auto environ = ProcFile::readAll(dir + QStringLiteral("/environ"), 256 * 1024);
    if (!environ) return std::nullopt;
    // These views point into environ's bytes, which must outlive them. If a variable occurs twice,
    // the last one counts.
    QByteArrayView file, filePid;
    for (QByteArrayView rest(*environ); !rest.isEmpty();) {
        // Variables are separated by zero bytes. A last one without its zero is taken to the end
        // of the data.
        const auto end = rest.indexOf('\0');
        const QByteArrayView var = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (!var.startsWith("GIO_LAUNCHED_DESKTOP_FILE")) continue;
        // The offsets 26 and 30 are the lengths of the two prefixes, equals sign included.
        if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            file = var.sliced(26);
        else if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID="))
            filePid = var.sliced(30);
    }
    // A child inherits the variables; only the launched process itself names its entry.
    bool ok = false;
    // If process 500 was launched with _PID=500, its child 501 inherits 500 and is refused here. A
    // missing or malformed _PID fails through ok.
    if (file.isEmpty() || filePid.toInt(&ok) != pid || !ok) return std::nullopt;
    const QFileInfo info(QFile::decodeName(file.toByteArray()));
    // Only the last suffix is dropped, so "org.example.App.desktop" gives "org.example.App".
    if (info.suffix() != QLatin1String("desktop") || info.completeBaseName().isEmpty()) return std::nullopt;
    return info.completeBaseName();
}

std::optional<QString> ProcessApps::fromExecutable(const QString& dir) const {
    if (!index) return std::nullopt;
    const auto exe = ProcFile::readLink(dir + QStringLiteral("/exe"));
    if (!exe) return std::nullopt;
    QString path = QDir::isRelativePath(*exe) ? QDir(dir).absoluteFilePath(*exe) : *exe;
    // A replaced binary reads "… (deleted)"; it is still the same program.
    if (path.endsWith(QLatin1String(" (deleted)"))) path.chop(10);
    // A launcher or an interpreter runs any application, or none: only its arguments can tell.
    if (LaunchTarget::isLauncher(path)) return fromArguments(dir, path);
    // The entries are read once, so an executable's answer holds for the life of this object.
    const auto known = executables.constFind(path);
    if (known != executables.cend()) return *known;
    std::optional<QString> id = index->idForExecutable(path);
    if (!id) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && canonical != path) id = index->idForExecutable(canonical);
    }
    executables.insert(path, id);
    return id;
}

std::optional<QString> ProcessApps::fromArguments(const QString& dir, const QString& program) const {
    const auto cmdline = ProcFile::readAll(dir + QStringLiteral("/cmdline"), 64 * 1024);
    if (!cmdline || cmdline->isEmpty()) return std::nullopt;
    QStringList arguments;
    for (const QByteArray& arg : cmdline->split('\0'))
        arguments << QFile::decodeName(arg);
    if (cmdline->endsWith('\0')) arguments.removeLast();
    const auto target = LaunchTarget::of(program, arguments.mid(1));
    if (!target) return std::nullopt;
    if (!target->isPath()) return index->idForTarget(*target);
    // A relative path is relative to where the process runs.
    const QString cwd = ProcFile::readLink(dir + QStringLiteral("/cwd")).value_or(QString());
    const QString path = QDir::isRelativePath(target->name) && !cwd.isEmpty()
                             ? QDir(cwd).absoluteFilePath(target->name)
                             : target->name;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QStringList paths{canonical.isEmpty() ? path : canonical};
    if (!canonical.isEmpty() && canonical != path) paths << path;
    for (const QString& p : paths) {
        if (auto id = index->idForTarget({target->kind, p})) return id;
        // A script its entry starts directly (through its #! line) is that entry's program.
        if (target->kind == LaunchTarget::Kind::script)
            if (auto id = index->idForExecutable(p)) return id;
    }
    return std::nullopt;
}
