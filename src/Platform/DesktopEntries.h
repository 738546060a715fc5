// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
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

    bool contains(const QString& id) const { return ids.contains(id); }
    // The id whose Exec or TryExec program is this executable (a canonical path).
    std::optional<QString> idForExecutable(const QString& canonicalPath) const;
    // The id whose StartupWMClass equals the window class or instance.
    std::optional<QString> idForWindowClass(const QString& wmClass) const;

    // The program of an Exec line: the first word, past "env" and its assignments; empty when none.
    static QString program(const QString& exec);

  private:
    void readFile(const QString& path, const QString& id);
    static QString resolve(const QString& program);

    QHash<QString, bool> ids;
    QHash<QString, QString> byExecutable;
    QHash<QString, QString> byWindowClass;
};
