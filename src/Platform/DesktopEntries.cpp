// SPDX-License-Identifier: MIT
#include "Platform/DesktopEntries.h"

#include "Platform/XdgBaseDirectories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <functional>

namespace {

// Sub-folders are followed a few levels deep, each real folder once: a link back up (or into
// another root, which is read under its own ids) is not walked again.
constexpr int maximumDepth = 4;

// What one files() call carries through its recursion. out is the caller's list, held by
// reference. The three sets span all the folders, so an id or a real sub-folder met under one
// folder stays taken in the next.
struct Walk {
    QList<DesktopEntries::File>& out;
    QSet<QString> seenIds;
    QSet<QString> roots;
    QSet<QString> visited;
};

// Appends the desktop files below dir in name order, entering a sub-folder at its place in that
// order. The prefix grows with each level: okular.desktop in kde/ is reached with prefix "kde-"
// and gets the id "kde-okular". The given folders are depth 0, so files are still read at depth 4
// but no folder below that is entered.
void collect(const QString& dir, const QString& prefix, int depth, Walk& walk) {
    const QFileInfoList infos =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (info.isDir()) {
            const QString real = info.canonicalFilePath();
            if (depth >= maximumDepth || real.isEmpty() || walk.roots.contains(real) ||
                walk.visited.contains(real))
                continue;
            // Marked before descending, so a link inside the folder that leads back to it is
            // already refused.
            walk.visited.insert(real);
            collect(info.filePath(), prefix + info.fileName() + QLatin1Char('-'), depth + 1, walk);
        } else if (info.fileName().endsWith(QLatin1String(".desktop"))) {
            // ".desktop" is 8 characters long.
            const QString id = prefix + info.fileName().chopped(8);
            if (walk.seenIds.contains(id)) continue;
            walk.seenIds.insert(id);
            walk.out.append({id, info.filePath()});
        }
    }
}

} // namespace

// Files arrive in folder order and readFile() never overwrites an index entry, so the earliest
// folder wins for executables, targets and window classes as well as for ids.
DesktopEntries::DesktopEntries(const QStringList& applicationDirs) {
    for (const File& file : files(applicationDirs))
        readFile(file.path, file.id);
}

QList<DesktopEntries::File> DesktopEntries::files(const QStringList& applicationDirs) {
    QList<File> out;
    Walk walk{out, {}, {}, {}};
    // All the roots must be known before the first walk; otherwise a link in an early folder to a
    // later one would be followed and its files given prefixed ids.
    for (const QString& dir : applicationDirs)
        walk.roots.insert(QFileInfo(dir).canonicalFilePath());
    QSet<QString> readRoots;
    for (const QString& dir : applicationDirs) {
        const QString real = QFileInfo(dir).canonicalFilePath();
        // A folder that does not exist has no canonical path, and one listed twice, perhaps
        // through a link, is read once.
        if (real.isEmpty() || readRoots.contains(real)) continue;
        readRoots.insert(real);
        collect(dir, QString(), 0, walk);
    }
    return out;
}

QString DesktopEntries::locate(const QStringList& applicationDirs, const QString& id) {
    // "a-b-c" may be a-b-c.desktop, a/b-c.desktop, a-b/c.desktop, a/b/c.desktop …; the first folder
    // with any of them wins.
    for (const QString& dir : applicationDirs) {
        QList<File> found;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(const QString&, const QString&, int)> walk = [&](const QString& base,
                                                                            const QString& rest, int depth) {
            const QString direct = base + QLatin1Char('/') + rest + QLatin1String(".desktop");
            if (QFileInfo(direct).isFile()) found.append({id, direct});
            if (depth >= maximumDepth) return;
            // Each dash in turn is tried as a folder boundary, and only folders that exist are
            // entered. For "a-b-c", rest.left(dash) is "a" and then "a-b", leaving "b-c" and "c"
            // to be found inside. A dash at position 0 would name an empty folder and ends the
            // loop.
            for (qsizetype dash = rest.indexOf(QLatin1Char('-')); dash > 0;
                 dash = rest.indexOf(QLatin1Char('-'), dash + 1)) {
                const QString sub = base + QLatin1Char('/') + rest.left(dash);
                if (QFileInfo(sub).isDir()) walk(sub, rest.mid(dash + 1), depth + 1);
            }
        };
        walk(dir, id, 0);
        if (!found.isEmpty()) return found.first().path;
    }
    return {};
}

// Both sides are compared as canonical paths, so a folder reached through a link still matches. A
// file that does not resolve, or resolves outside every folder, keeps the file name it was given
// with.
QString DesktopEntries::idOf(const QString& path, const QStringList& applicationDirs) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QString id = QFileInfo(path).fileName();
    for (const QString& dir : applicationDirs) {
        const QString root = QFileInfo(dir).canonicalFilePath();
        // The added '/' keeps a root such as /usr/share/applications from matching
        // /usr/share/applications-old.
        if (!root.isEmpty() && !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'))) {
            id = canonical.mid(root.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
            break;
        }
    }
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    return id;
}

// Reads the files afresh for the given locale and does not touch the indexes. Filtering comes
// after files() has settled each id, which is what lets a hidden entry mask a later one.
QList<DesktopEntries::Application> DesktopEntries::applications(const QStringList& applicationDirs,
                                                                const QStringList& desktops,
                                                                const QString& locale) {
    QList<Application> out;
    for (const File& file : files(applicationDirs)) {
        const auto entry = DesktopEntry::read(file.path, locale);
        if (entry && entry->isListedApplication(desktops)) out.append({file.id, *entry});
    }
    return out;
}

QStringList DesktopEntries::standardDirs() {
    // The user's own folder goes first, so its entries override the system's.
    QStringList dirs{XdgBaseDirectories::dataHome() + QStringLiteral("/applications")};
    for (const QString& dir : XdgBaseDirectories::dataDirs())
        dirs << dir + QStringLiteral("/applications");
    return dirs;
}

std::optional<QString> DesktopEntries::idForExecutable(const QString& canonicalPath) const {
    const auto it = byExecutable.constFind(canonicalPath);
    if (it == byExecutable.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> DesktopEntries::idForTarget(const LaunchTarget& target) const {
    const auto it = byTarget.constFind(target.key());
    if (it == byTarget.cend()) return std::nullopt;
    return *it;
}

// An exact, case-sensitive match.
std::optional<QString> DesktopEntries::idForWindowClass(const QString& wmClass) const {
    const auto it = byWindowClass.constFind(wmClass);
    if (it == byWindowClass.cend()) return std::nullopt;
    return *it;
}

QString DesktopEntries::program(const QString& exec) {
    return command(exec).value(0);
}

// Splits at spaces outside quotes, then drops a leading env with its options and assignments. With
// env -u LANG FOO=1 "/opt/My App/run" %U, i goes from 1 to 3 past "-u LANG" and to 4 past "FOO=1",
// leaving "/opt/My App/run" and "%U". Field codes such as %U stay in the result.
QStringList DesktopEntries::command(const QString& exec) {
    // Quoting in Exec is rare for the program word; a quoted word is taken without its quotes.
    QStringList words;
    QString word;
    bool quoted = false;
    for (QChar c : exec) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty()) words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) words << word;
    qsizetype i = 0;
    // Compared by file name, so /usr/bin/env counts too.
    if (i < words.size() && QFileInfo(words[i]).fileName() == QLatin1String("env")) {
        ++i;
        while (i < words.size() &&
               (words[i].contains(QLatin1Char('=')) || words[i].startsWith(QLatin1Char('-')))) {
            // "-u NAME" unsets NAME: the option takes the next word along.
            const bool takesArgument =
                words[i] == QLatin1String("-u") || words[i] == QLatin1String("--unset");
            i += takesArgument ? 2 : 1;
        }
    }
    // i can pass the end: "env -u" has 2 words and leaves i at 3. mid() then gives an empty list.
    return words.mid(i);
}

// A name with a '/' is taken as a path, a bare one is searched for in PATH. Links are followed so
// the result can be compared with the canonical paths given to idForExecutable(); a missing
// program gives an empty string.
QString DesktopEntries::resolve(const QString& program) {
    if (program.isEmpty()) return {};
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return {};
    return QFileInfo(path).canonicalFilePath();
}

// Enters one file in the indexes. An Exec that names its program directly is indexed by
// executable, one that goes through a launcher or interpreter by its target; TryExec is tried as
// an executable in both cases.
void DesktopEntries::readFile(const QString& path, const QString& id) {
    if (ids.contains(id)) return;
    const auto entry = DesktopEntry::read(path);
    if (!entry) return;
    // Taken only once the file could be read, so contains() is false for an unreadable one.
    ids.insert(id, true);
    const QStringList words = command(entry->exec);
    QStringList programs{entry->tryExec};
    if (!words.isEmpty()) {
        const auto target = LaunchTarget::of(words.first(), words.mid(1));
        if (target && target->kind == LaunchTarget::Kind::program) {
            programs.prepend(target->name);
        } else if (target) {
            LaunchTarget key = *target;
            if (key.isPath()) {
                const QString canonical = QFileInfo(key.name).canonicalFilePath();
                // A path that does not resolve keeps the entry's own spelling as its key.
                if (!canonical.isEmpty()) key.name = canonical;
            }
            if (!byTarget.contains(key.key())) byTarget.insert(key.key(), id);
        }
    }
    // A program that runs others (found through a link such as /snap/bin/x → snap) is no one's program.
    for (const QString& program : programs)
        if (const QString exe = resolve(program);
            !exe.isEmpty() && !LaunchTarget::isLauncher(exe) && !byExecutable.contains(exe))
            byExecutable.insert(exe, id);
    if (!entry->startupWMClass.isEmpty() && !byWindowClass.contains(entry->startupWMClass))
        byWindowClass.insert(entry->startupWMClass, id);
}
