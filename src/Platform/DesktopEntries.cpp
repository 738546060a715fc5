// SPDX-License-Identifier: MIT
#include "Platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

DesktopEntries::DesktopEntries(const QStringList& applicationDirs) {
    for (const QString& dir : applicationDirs) {
        QDir base(dir);
        for (const QFileInfo& info : base.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                for (const QFileInfo& sub :
                     QDir(info.filePath()).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files))
                    readFile(sub.filePath(), info.fileName() + QLatin1Char('-') + sub.completeBaseName());
            } else if (info.suffix() == QLatin1String("desktop")) {
                readFile(info.filePath(), info.completeBaseName());
            }
        }
    }
}

QStringList DesktopEntries::standardDirs() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

std::optional<QString> DesktopEntries::idForExecutable(const QString& canonicalPath) const {
    const auto it = byExecutable.constFind(canonicalPath);
    if (it == byExecutable.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> DesktopEntries::idForWindowClass(const QString& wmClass) const {
    const auto it = byWindowClass.constFind(wmClass);
    if (it == byWindowClass.cend()) return std::nullopt;
    return *it;
}

QString DesktopEntries::program(const QString& exec) {
    // Quoting in Exec is rare for the program word; a quoted first word is taken without its quotes.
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
    return i < words.size() ? words[i] : QString();
}

QString DesktopEntries::resolve(const QString& program) {
    if (program.isEmpty()) return {};
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return {};
    return QFileInfo(path).canonicalFilePath();
}

void DesktopEntries::readFile(const QString& path, const QString& id) {
    if (ids.contains(id)) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    bool inMain = false;
    QString exec, tryExec, wmClass;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(64 * 1024)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain) continue;
        const auto eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("TryExec"))
            tryExec = value;
        else if (key == QLatin1String("StartupWMClass"))
            wmClass = value;
    }
    ids.insert(id, true);
    for (const QString& exe : {resolve(program(exec)), resolve(tryExec)})
        if (!exe.isEmpty() && !byExecutable.contains(exe)) byExecutable.insert(exe, id);
    if (!wmClass.isEmpty() && !byWindowClass.contains(wmClass)) byWindowClass.insert(wmClass, id);
}
