// SPDX-License-Identifier: MIT
#pragma once

#include "Platform/DesktopEntry.h"
#include "Platform/LaunchTarget.h"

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
    // The id whose Exec or TryExec program is this executable (a canonical path). A launcher or an
    // interpreter is no one's program: entries that run one are found by what it runs instead.
    std::optional<QString> idForExecutable(const QString& canonicalPath) const;
    // The id whose Exec runs this target through a launcher or an interpreter (paths canonical, or as
    // the entry writes them).
    std::optional<QString> idForTarget(const LaunchTarget& target) const;
    std::optional<QString> idForScript(const QString& path) const {
        return idForTarget({LaunchTarget::Kind::script, path});
    }
    // The id whose StartupWMClass equals the window class or instance.
    std::optional<QString> idForWindowClass(const QString& wmClass) const;

    // The program of an Exec line: the first word, past "env" and its assignments; empty when none.
    static QString program(const QString& exec);
    // The program and its arguments, as program() finds it; empty when none.
    static QStringList command(const QString& exec);

  private:
    void readFile(const QString& path, const QString& id);
    static QString resolve(const QString& program);

    QHash<QString, bool> ids;
    QHash<QString, QString> byExecutable;
    QHash<QString, QString> byTarget; // LaunchTarget::key()
    QHash<QString, QString> byWindowClass;
};
