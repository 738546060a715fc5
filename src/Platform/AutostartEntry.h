// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QString>
#include <QStringList>
#include <optional>

// The application's XDG autostart entry, $XDG_CONFIG_HOME/autostart/<desktop id>.desktop, which
// the session starts at login. The user's entry overrides a same-named one in $XDG_CONFIG_DIRS.
class AutostartEntry {
  public:
    enum class Status {
        enabled,       // the effective entry is ours and not hidden or switched off
        notRegistered, // no entry, a hidden or switched-off one, or someone else's under our name
        notFound,      // the executable to start is not installed
    };

    // executable: absolute path of the program the entry starts.
    AutostartEntry(QString desktopId, QString executable);
    // The same for a path as the system gives it. An entry is UTF-8, so a path that is not cannot be named
    // in one: enabling fails, naming the path with its other bytes percent-encoded.
    static AutostartEntry fromLocalPath(QString desktopId, const QByteArray& executable);
    // For the program that runs now, as the kernel names it (symbolic links resolved).
    static AutostartEntry forRunningProgram(QString desktopId);

    QString path() const;
    Status status() const;

    // Write our entry, replacing whatever had the name, in one atomic step. The error names the path when
    // no entry can name the program.
    Result<void> enable() const;
    // Remove our entry; where a system-wide entry of ours would still start us, hide it for this
    // user instead. Someone else's entry is left as it is.
    Result<void> disable() const;

    // The desktop-entry Exec value for argv: quoted where needed, "%" doubled, string escapes applied.
    static QString execValue(const QStringList& argv);
    // The arguments of an Exec value, undoing execValue; absent when the quoting is broken.
    static std::optional<QStringList> execArguments(const QString& value);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
    static QString userDirectory();
    // Each $XDG_CONFIG_DIRS entry (default /etc/xdg) followed by /autostart, most important first.
    static QStringList systemDirectories();

  private:
    struct Entry {
        bool hidden = false;
        bool switchedOff = false;
        std::optional<QStringList> exec;
    };
    static std::optional<Entry> read(const QString& path);
    bool isOurs(const Entry& entry) const;
    std::optional<QString> systemEntryPath() const;
    Result<void> write(const QByteArray& contents) const;
    QByteArray contents() const;

    QString desktopId;
    QString executable;
    bool unnamable = false; // the path is not UTF-8; executable shows it percent-encoded
};
