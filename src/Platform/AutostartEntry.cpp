// SPDX-License-Identifier: MIT
#include "Platform/AutostartEntry.h"

#include "Platform/Identity.h"
#include "Platform/XdgBaseDirectories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <climits>
#include <unistd.h>

namespace {

// Characters that make an Exec argument need quotes.
bool needsQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument has to be written as "" or it would vanish between the separating spaces.
    if (argument.isEmpty()) return true;
    for (QChar c : argument)
        if (reserved.contains(c)) return true;
    return false;
}

// Inside double quotes, four characters still need a backslash: the quote itself, the backtick,
// the dollar sign and the backslash. For example a$b becomes "a\$b", while plain /usr/bin/app is
// returned unchanged.
QString quoted(const QString& argument) {
    if (!needsQuotes(argument)) return argument;
    QString out = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u'"';
}

// The escapes of a desktop-entry string value.
QString escapedString(const QString& value) {
    QString out;
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Reverses escapedString and also accepts \s for a space, which escapedString does not produce. An
// unknown escape keeps both its characters, so \" or \$ reaches the quoting step of execArguments
// intact.
QString unescapedString(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is; the size check
        // also keeps the read of the next character in range.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += QString{u'\\', next};
    }
    return out;
}

// The match is case-sensitive, so "True" or "1" counts as false.
bool isTrue(const QString& value) {
    return value.trimmed() == QLatin1String("true");
}

// The length of the UTF-8 sequence at i, or 0 when the bytes there are not one.
qsizetype utf8SequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto c = static_cast<uchar>(bytes.at(i));
    const qsizetype n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return 0;
    const QByteArray sequence = bytes.mid(i, n);
    // Overlong forms, surrogates and stray continuation bytes do not survive the round trip.
    return QString::fromUtf8(sequence).toUtf8() == sequence ? n : 0;
}

// A path as text: its UTF-8 as it is, any other byte as %XX.
QString shownPath(const QByteArray& path, bool& isUtf8) {
    QString out;
    isUtf8 = true;
    for (qsizetype i = 0; i < path.size();) {
        if (const qsizetype n = utf8SequenceLength(path, i)) {
            out += QString::fromUtf8(path.mid(i, n));
            i += n;
        } else {
            out +=
                QStringLiteral("%%1").arg(static_cast<uchar>(path.at(i)), 2, 16, QLatin1Char('0')).toUpper();
            isUtf8 = false;
            ++i;
        }
    }
    return out;
}

} // namespace

AutostartEntry::AutostartEntry(QString desktopId, QString executable)
    : desktopId(std::move(desktopId)), executable(std::move(executable)) {}

AutostartEntry AutostartEntry::fromLocalPath(QString desktopId, const QByteArray& executable) {
    bool isUtf8 = true;
    AutostartEntry entry(std::move(desktopId), shownPath(executable, isUtf8));
    entry.unnamable = !isUtf8;
    return entry;
}

AutostartEntry AutostartEntry::forRunningProgram(QString desktopId) {
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length > 0 && length < path.size()) {
        path.truncate(length);
        return fromLocalPath(std::move(desktopId), path);
    }
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString canonical = program.canonicalFilePath();
    return AutostartEntry(std::move(desktopId), canonical.isEmpty() ? program.absoluteFilePath() : canonical);
}

QString AutostartEntry::userDirectory() {
    return XdgBaseDirectories::configHome() + QStringLiteral("/autostart");
}

QStringList AutostartEntry::systemDirectories() {
    QStringList dirs;
    for (const QString& dir : XdgBaseDirectories::configDirs())
        dirs << dir + QStringLiteral("/autostart");
    return dirs;
}

QString AutostartEntry::path() const {
    return userDirectory() + u'/' + desktopId + QStringLiteral(".desktop");
}

// Two layers of escaping, applied inside out: each argument is quoted first, then the joined line
// gets the string escapes. With the argument a$b, quoting gives "a\$b" and the string layer
// doubles the backslash, giving "a\\$b". A percent sign needs no quotes, so 50% simply becomes
// 50%%.
QString AutostartEntry::execValue(const QStringList& argv) {
    QStringList parts;
    for (const QString& argument : argv)
        parts << quoted(argument);
    return escapedString(parts.join(u' ').replace(u'%', QStringLiteral("%%")));
}

// Peels off the layers in the reverse order of execValue: string escapes, then quotes, then
// doubled percent signs. Other codes such as %u are left in place as ordinary text.
std::optional<QStringList> AutostartEntry::execArguments(const QString& value) {
    const QString line = unescapedString(value);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < line.size() &&
                       QStringLiteral("\"`$\\").contains(line.at(i + 1))) {
                // The backslash is dropped and the character after it is taken literally, so an
                // escaped quote does not end the quoted part.
                current += line.at(++i);
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            // inArgument, not the length of current, tells whether an argument was begun. Runs of
            // blanks therefore add nothing, while "" still yields an empty argument.
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            // A quote may also open in the middle of an argument: a"b c"d is read as the single
            // argument ab cd.
            inQuotes = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // A quote left open makes the whole value unusable, so isOurs will not match such an entry.
    if (inQuotes) return std::nullopt;
    if (inArgument) arguments << current;
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

// Absent means that the file could not be opened; a file that opens but lacks the keys gives an
// Entry with its defaults. Where a key is repeated, the last line wins.
std::optional<AutostartEntry::Entry> AutostartEntry::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    Entry entry;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            // Any other group header switches reading off again, so an Exec line belonging to a
            // desktop action is not mistaken for the entry's own.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Hidden"))
            entry.hidden = isTrue(value);
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            entry.switchedOff = !isTrue(value);
        else if (key == QLatin1String("Exec"))
            entry.exec = execArguments(value);
    }
    return entry;
}

// Ownership is decided by the program, not the file name: the first Exec argument must equal the
// executable path exactly. Further arguments are ignored. An entry holding just Hidden=true has no
// Exec and so is not ours, which disable() has to allow for.
bool AutostartEntry::isOurs(const Entry& entry) const {
    return entry.exec && !entry.exec->isEmpty() && entry.exec->first() == executable;
}

// The directories come most important first, so the first file found hides same-named ones in
// later directories, whatever it contains.
std::optional<QString> AutostartEntry::systemEntryPath() const {
    for (const QString& dir : systemDirectories()) {
        const QString candidate = dir + u'/' + desktopId + QStringLiteral(".desktop");
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return std::nullopt;
}

AutostartEntry::Status AutostartEntry::status() const {
    if (unnamable) return Status::notRegistered; // no entry can be ours
    const QFileInfo program(executable);
    if (!program.isAbsolute() || !program.isFile() || !program.isExecutable()) return Status::notFound;
    // Only the most important entry of the name counts, hidden or not.
    std::optional<Entry> entry = read(path());
    if (!entry) {
        if (const auto system = systemEntryPath()) entry = read(*system);
    }
    if (!entry || entry->hidden || entry->switchedOff || !isOurs(*entry)) return Status::notRegistered;
    return Status::enabled;
}

// The three values go in through one arg() call, which substitutes them in a single pass, so a "%"
// inside one value is not taken for a placeholder.
QByteArray AutostartEntry::contents() const {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=%1\n"
                                  "Exec=%2\n"
                                  "Icon=%3\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(QString::fromLatin1(Identity::appName), execValue({executable}), desktopId);
    return text.toUtf8();
}

Result<void> AutostartEntry::write(const QByteArray& data) const {
    if (!QDir().mkpath(userDirectory()))
        return Error{QStringLiteral("Cannot create %1").arg(userDirectory())};
    // Written aside and renamed over the old entry, so a reader never sees half an entry.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly)) return Error{file.errorString()};
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return Error{file.errorString()};
    }
    // The old entry stays in place until commit() does the rename; returning earlier discards the
    // temporary file.
    if (!file.commit()) return Error{file.errorString()};
    return {};
}

Result<void> AutostartEntry::enable() const {
    if (unnamable)
        return Error{
            QStringLiteral("%1 cannot be started at login: autostart entries are UTF-8 text and cannot "
                           "name a program whose path is not")
                .arg(executable)};
    if (status() == Status::notFound) return Error{QStringLiteral("%1 is not installed").arg(executable)};
    // GLib looks for the program named by Exec before it turns "%%" back into "%", so such a path can
    // never start; say so rather than write an entry the session will not load.
    if (executable.contains(u'%'))
        return Error{QStringLiteral("%1 cannot be started at login: autostart entries cannot name a program "
                                    "whose path holds \"%\"")
                         .arg(executable)};
    return write(contents());
}

Result<void> AutostartEntry::disable() const {
    const auto own = read(path());
    // A visible entry for another program already overrides any system-wide one, so nothing of
    // ours would start. A hidden entry goes on, because it may be the one written below by an
    // earlier call.
    if (own && !isOurs(*own) && !own->hidden) return {};
    if (const auto system = systemEntryPath()) {
        const auto entry = read(*system);
        // Deleting the user's file would uncover this system-wide entry and start the program
        // again, so a hidden entry is written over it instead.
        if (entry && isOurs(*entry) && !entry->hidden) {
            return write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nHidden=true\n")
                             .arg(QString::fromLatin1(Identity::appName))
                             .toUtf8());
        }
    }
    // Reached when no visible system-wide entry of ours remains. A hidden override left from
    // before is then no longer needed and goes too; with no file at all this succeeds without
    // doing anything.
    if (own && !QFile::remove(path())) return Error{QStringLiteral("Cannot remove %1").arg(path())};
    return {};
}
