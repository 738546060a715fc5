// SPDX-License-Identifier: MIT
#include "Platform/LaunchTarget.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Works out which application a command line names by reading its arguments much as the launched
// program would. LaunchTarget::of maps the program's file name to a family, and the family picks a
// reader: the table-driven one for interpreters, or one written for that launcher. A reader steps
// over options and their values, then hands the word it stops at to named, which refuses words
// that name nothing. The env and busybox cases call of again on the inner command, so wrappers may
// nest. A value-taking option absent from its table makes the reader take that value for the
// application, so the tables matter as much as the loops.
enum class Family {
    none,
    shell,
    python,
    perl,
    ruby,
    node,
    lua,
    php,
    gjs,
    tcl,
    java,
    flatpak,
    snap,
    env,
    busybox
};

// Only the file name counts, so python3.11 and /usr/bin/python3.11 are both python. The patterns
// are anchored at both ends: python3-config matches none of them and stays an ordinary program.
Family familyOf(const QString& program) {
    static const std::pair<QRegularExpression, Family> names[] = {
        {QRegularExpression(QStringLiteral("^(sh|bash|dash|zsh|ksh|mksh|fish|csh|tcsh|ash)$")),
         Family::shell},
        {QRegularExpression(QStringLiteral("^python[0-9.]*$")), Family::python},
        {QRegularExpression(QStringLiteral("^perl[0-9.]*$")), Family::perl},
        {QRegularExpression(QStringLiteral("^ruby[0-9.]*$")), Family::ruby},
        {QRegularExpression(QStringLiteral("^(node|nodejs)$")), Family::node},
        {QRegularExpression(QStringLiteral("^lua[0-9.]*$")), Family::lua},
        {QRegularExpression(QStringLiteral("^php[0-9.]*$")), Family::php},
        {QRegularExpression(QStringLiteral("^gjs(-console)?$")), Family::gjs},
        {QRegularExpression(QStringLiteral("^(tclsh|wish)[0-9.]*$")), Family::tcl},
        {QRegularExpression(QStringLiteral("^java$")), Family::java},
        {QRegularExpression(QStringLiteral("^flatpak$")), Family::flatpak},
        {QRegularExpression(QStringLiteral("^snap$")), Family::snap},
        {QRegularExpression(QStringLiteral("^env$")), Family::env},
        {QRegularExpression(QStringLiteral("^busybox$")), Family::busybox},
    };
    const QString name = QFileInfo(program).fileName();
    for (const auto& [pattern, family] : names)
        if (pattern.match(name).hasMatch()) return family;
    return Family::none;
}

// How an interpreter reads the options before its script: single letters that may be grouped ("-ex"),
// some taking a value written attached or as the next argument, some only attached, and long options.
struct Grammar {
    QString code = {};         // the program text is inline: no script
    QString valued = {};       // takes a value, attached or the next argument
    QString attachedOnly = {}; // its value is the rest of the group, possibly empty
    // Left null, like scriptValue, when the interpreter has no such letter.
    QChar module = {};         // its value is a module to run (python -m)
    QChar scriptValue = {};    // its value is the script (php -f)
    QStringList longCode = {};
    QStringList longValued = {}; // take the next argument unless written with '='
    bool plusOptions = false;    // the shells' "+o name"
};

const Grammar& grammarOf(Family family) {
    // With -c the commands are inline and with -s they come from standard input, so neither leaves
    // a script to name.
    static const Grammar shell{.code = QStringLiteral("cs"),
                               .valued = QStringLiteral("oO"),
                               .longValued = {QStringLiteral("--rcfile"), QStringLiteral("--init-file")},
                               .plusOptions = true};
    static const Grammar python{.code = QStringLiteral("c"),
                                .valued = QStringLiteral("WX"),
                                .module = QLatin1Char('m'),
                                .longValued = {QStringLiteral("--check-hash-based-pycs")}};
    // The attached-only letters must end their group: in "perl -Mre x.pl" the e of the module name
    // would otherwise be read as -e, and the script lost.
    static const Grammar perl{.code = QStringLiteral("eE"),
                              .valued = QStringLiteral("I"),
                              .attachedOnly = QStringLiteral("Mmix0lCdDFV")};
    static const Grammar ruby{.code = QStringLiteral("e"),
                              .valued = QStringLiteral("IrCE"),
                              .attachedOnly = QStringLiteral("x0KWTF"),
                              .longValued = {QStringLiteral("--encoding"),
                                             QStringLiteral("--external-encoding"),
                                             QStringLiteral("--internal-encoding")}};
    static const Grammar node{
        .code = QStringLiteral("ep"),
        .valued = QStringLiteral("rC"),
        .longCode = {QStringLiteral("--eval"), QStringLiteral("--print")},
        .longValued = {QStringLiteral("--require"), QStringLiteral("--import"), QStringLiteral("--loader"),
                       QStringLiteral("--experimental-loader"), QStringLiteral("--conditions"),
                       QStringLiteral("--input-type"), QStringLiteral("--title")}};
    // lua -e runs its statement before the script, which still follows.
    static const Grammar lua{.valued = QStringLiteral("el")};
    // -f names the script outright, while the value of -S or -t is stepped over: "php -S
    // localhost:8000 router.php" gives router.php.
    static const Grammar php{
        .code = QStringLiteral("rBRE"), .valued = QStringLiteral("cdztS"), .scriptValue = QLatin1Char('f')};
    static const Grammar gjs{.code = QStringLiteral("c"),
                             .valued = QStringLiteral("I"),
                             .longValued = {QStringLiteral("--include-path"),
                                            QStringLiteral("--coverage-prefix"),
                                            QStringLiteral("--coverage-output")}};
    // For the families that of sends to their own readers; they are listed below so that the
    // switch covers the whole enum.
    static const Grammar none;
    switch (family) {
    case Family::shell:
        return shell;
    case Family::python:
        return python;
    case Family::perl:
        return perl;
    case Family::ruby:
        return ruby;
    case Family::node:
        return node;
    case Family::lua:
        return lua;
    case Family::php:
        return php;
    case Family::gjs:
        return gjs;
    case Family::none:
    case Family::tcl:
    case Family::java:
    case Family::flatpak:
    case Family::snap:
    case Family::env:
    case Family::busybox:
        return none;
    }
    return none;
}

// Readers fetch the name with QStringList::value, which gives an empty string past the end. The
// test for empty here is what turns "java -jar" with nothing after it into no target, so the
// readers need no bounds check of their own.
std::optional<LaunchTarget> named(LaunchTarget::Kind kind, const QString& name) {
    // A field code stands for what the launcher passes, not for the application.
    if (name.isEmpty() || name.startsWith(QLatin1Char('%'))) return std::nullopt;
    return LaunchTarget{kind, name};
}

// The next argument after position i, or the rest of the group when there is one.
QString valueOf(const QStringList& args, qsizetype& i, const QString& rest) {
    if (!rest.isEmpty()) return rest;
    // Moves the caller's own index, so that its loop goes on after the value instead of taking it
    // for the script.
    return args.value(++i);
}

// Walks the words until one names the target or rules it out. In "bash -eo pipefail run.sh" the e
// is unlisted and passed over, o takes a value and has no rest, so the index moves on to pipefail;
// the next word is no option and becomes the script run.sh.
std::optional<LaunchTarget> interpreted(const Grammar& g, const QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Whatever follows the end of the options is the script, even if it begins with a dash.
        if (a == QLatin1String("--")) return named(LaunchTarget::Kind::script, args.value(i + 1));
        // Must come before the option test, which asks for more than one character and would let a
        // lone dash through as a script name.
        if (a == QLatin1String("-")) return std::nullopt; // standard input
        if (a.startsWith(QLatin1String("--"))) {
            // Cutting at the equals sign lets "--eval=text" match the same table entry as "--eval
            // text".
            const QString name = a.section(QLatin1Char('='), 0, 0);
            if (g.longCode.contains(name)) return std::nullopt;
            // "--rcfile file" uses up two words, "--rcfile=file" only one.
            if (g.longValued.contains(name) && !a.contains(QLatin1Char('='))) ++i;
            continue;
        }
        const bool option =
            a.size() > 1 && (a[0] == QLatin1Char('-') || (g.plusOptions && a[0] == QLatin1Char('+')));
        if (!option) return named(LaunchTarget::Kind::script, a);
        // Reads a group letter by letter after its sign. Letters in no table are flags without a
        // value, and the scan goes on: "python3 -Ec text" passes E and stops at c.
        for (qsizetype j = 1; j < a.size(); ++j) {
            const QChar c = a[j];
            const QString rest = a.mid(j + 1);
            if (g.code.contains(c)) return std::nullopt;
            // "-m http.server" and "-mhttp.server" both give http.server. What follows belongs to
            // the module and is not looked at.
            if (c == g.module) return named(LaunchTarget::Kind::pythonModule, valueOf(args, i, rest));
            if (c == g.scriptValue) return named(LaunchTarget::Kind::script, valueOf(args, i, rest));
            if (g.valued.contains(c)) {
                // Called only to move the index past a separate value; the value itself names
                // nothing. The break is needed as well, since an attached value such as the ignore
                // of -Wignore is not a run of letters.
                valueOf(args, i, rest);
                break;
            }
            if (g.attachedOnly.contains(c)) break;
        }
    }
    // Only options were given, so no script is named.
    return std::nullopt;
}

// Options here are whole words with a single dash, not groups of letters, so the shared reader
// does not fit. "wish -display :0 app.tcl" steps over :0 and gives app.tcl.
std::optional<LaunchTarget> tcl(const QStringList& args) {
    static const QStringList valued{QStringLiteral("-encoding"), QStringLiteral("-display"),
                                    QStringLiteral("-geometry"), QStringLiteral("-name"),
                                    QStringLiteral("-use"),      QStringLiteral("-visual"),
                                    QStringLiteral("-colormap")};
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) return named(LaunchTarget::Kind::script, args.value(i + 1));
        if (!args[i].startsWith(QLatin1Char('-'))) return named(LaunchTarget::Kind::script, args[i]);
        if (valued.contains(args[i])) ++i;
    }
    return std::nullopt;
}

// The options that name the target are tested before the general skip of dashed words, which would
// swallow -jar and -m. Options with a separate value must be listed: in "java -cp lib app.Main"
// lib would otherwise become the main class.
std::optional<LaunchTarget> java(const QStringList& args) {
    static const QStringList valued{
        QStringLiteral("-cp"),           QStringLiteral("-classpath"),
        QStringLiteral("--class-path"),  QStringLiteral("-p"),
        QStringLiteral("--module-path"), QStringLiteral("--upgrade-module-path"),
        QStringLiteral("--add-modules"), QStringLiteral("--limit-modules"),
        QStringLiteral("--add-reads"),   QStringLiteral("--add-exports"),
        QStringLiteral("--add-opens"),   QStringLiteral("--patch-module"),
        QStringLiteral("--source"),      QStringLiteral("--enable-native-access")};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-jar")) return named(LaunchTarget::Kind::jar, args.value(i + 1));
        if (a == QLatin1String("-m") || a == QLatin1String("--module"))
            return named(LaunchTarget::Kind::javaModule, args.value(i + 1));
        // Takes all after the first equals sign, so the module text is kept whole.
        if (a.startsWith(QLatin1String("--module=")))
            return named(LaunchTarget::Kind::javaModule, a.section(QLatin1Char('='), 1));
        if (valued.contains(a)) {
            ++i;
            continue;
        }
        // Options and argument files (@file).
        if (a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('@'))) continue;
        return named(LaunchTarget::Kind::javaClass, a);
    }
    return std::nullopt;
}

// "run" after the program's own options, then the options of run; the rest of the arguments.
std::optional<QStringList> afterRun(const QStringList& args, const QStringList& valued) {
    // Given "--installation extra run --branch stable org.example.App file", with both options in
    // valued, the first loop stops at run, the second at the id, and the result is the id and
    // file. An option written with an equals sign does not match valued and counts as one word.
    qsizetype i = 0;
    while (i < args.size() && args[i].startsWith(QLatin1Char('-'))) {
        if (valued.contains(args[i])) ++i;
        ++i;
    }
    // Another subcommand, or none at all, starts no application.
    if (args.value(i) != QLatin1String("run")) return std::nullopt;
    for (++i; i < args.size() && args[i].startsWith(QLatin1Char('-')); ++i)
        if (valued.contains(args[i])) ++i;
    // Empty when nothing follows the options, which is why callers test for that before taking the
    // first word.
    return args.mid(i);
}

std::optional<LaunchTarget> flatpak(const QStringList& args) {
    // Options whose value may be the next word. "flatpak run --command bash org.example.App" must
    // step over bash to reach the id.
    static const QStringList valued{QStringLiteral("--installation"),
                                    QStringLiteral("--arch"),
                                    QStringLiteral("--branch"),
                                    QStringLiteral("--command"),
                                    QStringLiteral("--cwd"),
                                    QStringLiteral("--runtime"),
                                    QStringLiteral("--runtime-version"),
                                    QStringLiteral("--commit"),
                                    QStringLiteral("--runtime-commit"),
                                    QStringLiteral("--filesystem"),
                                    QStringLiteral("--nofilesystem"),
                                    QStringLiteral("--socket"),
                                    QStringLiteral("--nosocket"),
                                    QStringLiteral("--device"),
                                    QStringLiteral("--nodevice"),
                                    QStringLiteral("--share"),
                                    QStringLiteral("--unshare"),
                                    QStringLiteral("--allow"),
                                    QStringLiteral("--disallow"),
                                    QStringLiteral("--env"),
                                    QStringLiteral("--unset-env"),
                                    QStringLiteral("--own-name"),
                                    QStringLiteral("--talk-name"),
                                    QStringLiteral("--no-talk-name"),
                                    QStringLiteral("--system-own-name"),
                                    QStringLiteral("--system-talk-name"),
                                    QStringLiteral("--add-policy"),
                                    QStringLiteral("--remove-policy"),
                                    QStringLiteral("--persist"),
                                    QStringLiteral("--app-path"),
                                    QStringLiteral("--usr-path"),
                                    QStringLiteral("--parent-pid"),
                                    QStringLiteral("--instance-id-fd")};
    const auto rest = afterRun(args, valued);
    if (!rest || rest->isEmpty()) return std::nullopt;
    // app/ID/ARCH/BRANCH or ID//BRANCH: the id names the application.
    QString ref = rest->first();
    // Without this the first part of "app/org.example.App/x86_64/stable" would be app. After it,
    // that ref and "org.example.App//beta" both give org.example.App.
    if (ref.startsWith(QLatin1String("app/"))) ref = ref.mid(4);
    return named(LaunchTarget::Kind::flatpak, ref.section(QLatin1Char('/'), 0, 0));
}

std::optional<LaunchTarget> snap(const QStringList& args) {
    // No option is listed as taking a separate value, so each dashed word is stepped over alone.
    const auto rest = afterRun(args, {});
    if (!rest || rest->isEmpty()) return std::nullopt;
    return named(LaunchTarget::Kind::snap, rest->first());
}

std::optional<LaunchTarget> env(const QStringList& args) {
    // A copy, because splitting a command string below inserts words into the list being walked.
    QStringList words = args;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString a = words[i];
        if (a == QLatin1String("--"))
            return words.size() > i + 1 ? LaunchTarget::of(words[i + 1], words.mid(i + 2)) : std::nullopt;
        if (a == QLatin1String("-S") || a == QLatin1String("--split-string") ||
            a.startsWith(QLatin1String("--split-string="))) {
            // The string is split into the words of the command and what follows it.
            const QString text =
                a.contains(QLatin1Char('=')) ? a.section(QLatin1Char('='), 1) : words.value(++i);
            const QStringList split = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The new words go right after the current position, so the loop reads them next. With
            // "-S", "python3 -u app.py", "file" the index is at 1, the list gains python3, -u and
            // app.py before file, and the walk resumes at python3, giving the script app.py.
            words = words.mid(0, i + 1) + split + words.mid(i + 1);
            continue;
        }
        if (a == QLatin1String("-u") || a == QLatin1String("--unset") || a == QLatin1String("-C") ||
            a == QLatin1String("--chdir")) {
            // The variable or folder name is a separate word and must not be taken for the
            // command.
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-'))) continue;
        if (a.contains(QLatin1Char('='))) continue; // an assignment
        // The first word that is neither option nor assignment is the command, read afresh with
        // its own arguments: "env LANG=C python3 app.py" gives the script app.py.
        return LaunchTarget::of(a, words.mid(i + 1));
    }
    return std::nullopt;
}

} // namespace

// The kind goes first so that equal names of different kinds stay apart: the flatpak
// org.example.App is "6:org.example.App". The number is the position in Kind, so reordering that
// enum changes the keys.
QString LaunchTarget::key() const {
    return QString::number(int(kind)) + QLatin1Char(':') + name;
}

// The folder test is needed because a command in /snap/bin bears its app's name, which familyOf
// mostly does not know. Such a program still gets a target from of, even without arguments.
bool LaunchTarget::isLauncher(const QString& program) {
    return familyOf(program) != Family::none || program.startsWith(QLatin1String("/snap/bin/"));
}

std::optional<LaunchTarget> LaunchTarget::of(const QString& program, const QStringList& arguments) {
    // Comes before the family lookup, so /snap/bin/node is the snap app node and not an
    // interpreter waiting for a script.
    if (program.startsWith(QLatin1String("/snap/bin/")))
        return named(Kind::snap, QFileInfo(program).fileName());
    const Family family = familyOf(program);
    switch (family) {
    case Family::none:
        // The program is kept as given, so a bare name and a full path to the same file are
        // different targets.
        return named(Kind::program, program);
    case Family::shell:
    case Family::python:
    case Family::perl:
    case Family::ruby:
    case Family::node:
    case Family::lua:
    case Family::php:
    case Family::gjs:
        return interpreted(grammarOf(family), arguments);
    case Family::tcl:
        return tcl(arguments);
    case Family::java:
        return java(arguments);
    case Family::flatpak:
        return flatpak(arguments);
    case Family::snap:
        return snap(arguments);
    case Family::env:
        return env(arguments);
    // "busybox sh run.sh" goes round again as sh and gives run.sh. Each round has one argument
    // fewer, so nested applets come to an end.
    case Family::busybox:
        // busybox APPLET args: the applet is the program.
        return arguments.isEmpty() ? std::nullopt : of(arguments.first(), arguments.mid(1));
    }
    return std::nullopt;
}
