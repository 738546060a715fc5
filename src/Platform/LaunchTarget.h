// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a command line runs, as far as it names an application: the program itself or, for a launcher
// (env, java, flatpak, snap) and for an interpreter, the argument that names the application, with the
// options before it read as that program reads them. Desktop entries and processes are matched by it.
struct LaunchTarget {
    enum class Kind {
        program,      // a program run directly: its path
        script,       // a script an interpreter runs: its path as written
        jar,          // java -jar: the archive's path as written
        javaClass,    // java's main class
        javaModule,   // java -m / --module: module[/class]
        pythonModule, // python -m
        flatpak,      // flatpak run: the application id
        snap,         // snap run, /snap/bin/NAME: the snap's app name
    };

    Kind kind = Kind::program;
    QString name;

    bool operator==(const LaunchTarget&) const = default;

    // Whether name is a file path (relative ones are relative to where the command runs).
    bool isPath() const { return kind == Kind::program || kind == Kind::script || kind == Kind::jar; }
    // One text per target, for an index.
    QString key() const;

    // The target of a program (a path or a name; its file name tells whether it is a launcher) run with
    // these arguments. Absent when nothing in them names an application: inline code (sh -c, python -c,
    // perl -e), standard input, a launcher without its argument, a field code (%f) in the argument's place.
    static std::optional<LaunchTarget> of(const QString& program, const QStringList& arguments);
    // Whether the program runs other programs or scripts, so that it alone names no application.
    static bool isLauncher(const QString& program);
};
