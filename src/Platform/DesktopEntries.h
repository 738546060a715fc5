// SPDX-License-Identifier: MIT
#pragma once

#include "Platform/DesktopEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The installed desktop entries, read once: which executable and which window class belongs to which
// desktop-file id (the file name without ".desktop").
class DesktopEntries {
  public:
    // Reads <dir>/*.desktop (and one level of sub-folders, whose ids join with "-") for each folder;
    // an id found in an earlier folder wins.
    explicit DesktopEntries(const QStringList& applicationDirs);
    // XDG_DATA_HOME and XDG_DATA_DIRS, each with "/applications".
    static QStringList standardDirs();

    // One desktop file and its id.
    struct File {
        QString id;
        QString path;
        bool operator==(const File&) const = default;
    };
    // The desktop files of the folders; files in sub-folders get ids joined with "-" ("kde/okular" is
    // "kde-okular"), and only the first file of an id counts. Folder order, then file-name order.
    static QList<File> files(const QStringList& applicationDirs);
    // The file of one id, as files() would pick it; empty when there is none.
    static QString locate(const QStringList& applicationDirs, const QString& id);
    // The id of a desktop file: its path below one of the folders with '/' as "-", else its file name;
    // either without ".desktop".
    static QString idOf(const QString& path, const QStringList& applicationDirs);

    struct Application {
        QString id;
        DesktopEntry entry;
    };
    // The entries a launcher lists (DesktopEntry::isListedApplication), in files() order. An id whose
    // first file is hidden or unusable is not taken from a later folder: that file masks it.
    static QList<Application> applications(const QStringList& applicationDirs, const QStringList& desktops,
                                           const QString& locale = DesktopEntry::messagesLocale());

    bool contains(const QString& id) const { return ids.contains(id); }
    // The id whose Exec or TryExec program is this executable (a canonical path). An interpreter is no
    // one's program: entries that run a script through one are found by the script instead.
    std::optional<QString> idForExecutable(const QString& canonicalPath) const;
    // The id whose Exec runs this script (a canonical path, or the path as the entry writes it) through
    // an interpreter.
    std::optional<QString> idForScript(const QString& path) const;
    // The id whose StartupWMClass equals the window class or instance.
    std::optional<QString> idForWindowClass(const QString& wmClass) const;

    // The program of an Exec line: the first word, past "env" and its assignments; empty when none.
    static QString program(const QString& exec);
    // The program and its arguments, as program() finds it; empty when none.
    static QStringList command(const QString& exec);
    // Whether a program (a path or a name) is a shell or script interpreter, whose processes say
    // nothing of the application they run.
    static bool isInterpreter(const QString& program);
    // The script an interpreter's arguments run: the first argument that is not an option; empty for
    // none, or for inline code (-c, -e …).
    static QString scriptArgument(const QStringList& arguments);

  private:
    void readFile(const QString& path, const QString& id);
    static QString resolve(const QString& program);

    QHash<QString, bool> ids;
    QHash<QString, QString> byExecutable;
    QHash<QString, QString> byScript;
    QHash<QString, QString> byWindowClass;
};
