// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The keys of one desktop entry's [Desktop Entry] group that the program reads. Our own small reader:
// QSettings treats ';' lists, escapes and localised keys differently from the desktop-entry format.
struct DesktopEntry {
    bool hasMainGroup = false; // the file holds a [Desktop Entry] group
    QString type;
    QString name; // the Name for the locale, else the plain Name
    QString exec;
    QString tryExec;
    QString icon;
    QString startupWMClass;
    bool hidden = false;
    bool noDisplay = false;
    QStringList onlyShowIn;
    QStringList notShowIn;

    // Reads the file; absent when it cannot be opened. locale is a POSIX name such as "de_DE@euro".
    static std::optional<DesktopEntry> read(const QString& path, const QString& locale = messagesLocale());
    // The locale for messages: LC_ALL, else LC_MESSAGES, else LANG, without its encoding.
    static QString messagesLocale();
    // XDG_CURRENT_DESKTOP split at ':'.
    static QStringList currentDesktops();

    // Whether a launcher lists the entry: an application with a name, not hidden, meant for one of the
    // desktops and, when it names a TryExec program, that program installed.
    bool isListedApplication(const QStringList& desktops) const;
    bool isShownIn(const QStringList& desktops) const;
    bool isTryExecInstalled() const;

    // A string value with its escapes (\s \n \t \r \\) undone.
    static QString unescape(const QString& value);
    // A ';'-separated list value; "\;" stands for a ';' within an element.
    static QStringList list(const QString& value);
};
