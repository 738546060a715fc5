// SPDX-License-Identifier: MIT
#include "Platform/ProcessApps.h"

#include "Platform/AppUnit.h"
#include "Platform/LaunchTarget.h"
#include "Platform/ProcFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <sys/stat.h>

ProcessApps::ProcessApps(QString procRoot, const DesktopEntries* entries, uid_t user)
    : root(std::move(procRoot)), index(entries), uid(user) {}

QSet<QString> ProcessApps::scan(const std::optional<QString>& excludedUnit) const {
    QSet<QString> apps;
    allInUnits = true;
    const QByteArray rootName = QFile::encodeName(root);
    DIR* dir = ::opendir(rootName.constData());
    if (!dir) return apps;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] < '1' || name[0] > '9') continue;
        bool numeric = true;
        for (const char* p = name; *p; ++p)
            numeric = numeric && *p >= '0' && *p <= '9';
        if (!numeric) continue;
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != uid) continue;
        bool excluded = false;
        inUnit = false;
        if (auto id = appForProcess(path, atoi(name), excludedUnit, excluded); id && !excluded)
            apps.insert(*id);
        allInUnits = allInUnits && inUnit;
    }
    ::closedir(dir);
    return apps;
}

std::optional<QString> ProcessApps::appForProcess(int pid) const {
    bool excluded = false;
    return appForProcess(root + QLatin1Char('/') + QString::number(pid), pid, std::nullopt, excluded);
}

std::optional<QString> ProcessApps::appForUnit(const QString& unitName) const {
    const auto unit = AppUnit::parse(unitName);
    if (!unit) return std::nullopt;
    if (!unit->launcher.isEmpty() && index && !index->contains(unit->applicationId) &&
        index->contains(unit->unescapedRest))
        return unit->unescapedRest;
    return unit->applicationId;
}

std::optional<QString> ProcessApps::appForProcess(const QString& dir, int pid,
                                                  const std::optional<QString>& excludedUnit,
                                                  bool& excluded) const {
    char buffer[4096];
    if (const auto cgroup = ProcFile::read(dir + QStringLiteral("/cgroup"), buffer, sizeof buffer)) {
        if (const auto unit = AppUnit::unitOfCgroup(QByteArrayView(cgroup->data(), cgroup->size()))) {
            inUnit = true;
            excluded = excludedUnit && *unit == *excludedUnit;
            return appForUnit(*unit);
        }
    }
    if (auto id = fromEnvironment(dir, pid)) return id;
    return fromExecutable(dir);
}

std::optional<QString> ProcessApps::fromEnvironment(const QString& dir, int pid) const {
    const auto environ = ProcFile::readAll(dir + QStringLiteral("/environ"), 256 * 1024);
    if (!environ) return std::nullopt;
    QByteArrayView file, filePid;
    for (QByteArrayView rest(*environ); !rest.isEmpty();) {
        const auto end = rest.indexOf('\0');
        const QByteArrayView var = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (!var.startsWith("GIO_LAUNCHED_DESKTOP_FILE")) continue;
        if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            file = var.sliced(26);
        else if (var.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID="))
            filePid = var.sliced(30);
    }
    // A child inherits the variables; only the launched process itself names its entry.
    bool ok = false;
    if (file.isEmpty() || filePid.toInt(&ok) != pid || !ok) return std::nullopt;
    const QFileInfo info(QFile::decodeName(file.toByteArray()));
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
