// SPDX-License-Identifier: MIT
#include "Platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

// The keys for the locale, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeSuffixes(const QString& locale) {
    // "de_DE.UTF-8@euro" is taken apart from the right: "euro" is the modifier, ".UTF-8" is
    // dropped, "DE" is the country and "de" the language. Cutting at the dot first would lose the
    // modifier.
    QString lang = locale, country, modifier;
    if (const auto at = lang.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    if (const auto dot = lang.indexOf(QLatin1Char('.')); dot >= 0) lang.truncate(dot);
    if (const auto bar = lang.indexOf(QLatin1Char('_')); bar >= 0) {
        country = lang.mid(bar + 1);
        lang.truncate(bar);
    }
    // These locales have no translations, so the empty list leaves only the plain Name. "C.UTF-8"
    // ends here too, as its encoding is already gone.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX")) return {};
    QStringList out;
    if (!country.isEmpty() && !modifier.isEmpty()) out << lang + '_' + country + '@' + modifier;
    if (!country.isEmpty()) out << lang + '_' + country;
    if (!modifier.isEmpty()) out << lang + '@' + modifier;
    out << lang;
    return out;
}

// The match is exact: "True", "1" or an empty value count as false.
bool isTrue(const QString& value) {
    return value == QLatin1String("true");
}

} // namespace

// Goes through the file once, line by line. Keys that do not occur keep their defaults, and a file
// without the main group still gives an entry, with hasMainGroup false. If a key other than Name
// is repeated, its last value stays.
std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& locale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList suffixes = localeSuffixes(locale);
    DesktopEntry entry;
    bool inMain = false;
    // With four suffixes the rank starts at 5, the plain Name sets 4, and a localised name sets
    // its index, 3 to 0.
    qsizetype nameRank = suffixes.size() + 1; // lower is better; the plain Name ranks last
    while (!file.atEnd()) {
        // The limit bounds the memory one line can take, and trimmed() also removes the line end.
        const QString line = QString::fromUtf8(file.readLine(64 * 1024)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header sets this anew, so the Name and Exec of other groups, such as desktop
            // actions, do not overwrite those of the entry.
            inMain = line == QLatin1String("[Desktop Entry]");
            entry.hasMainGroup = entry.hasMainGroup || inMain;
            continue;
        }
        if (!inMain || line.startsWith(QLatin1Char('#'))) continue;
        const auto eq = line.indexOf(QLatin1Char('='));
        // Skips blank lines, lines without '=' and lines with nothing before it.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name")) {
            // The plain Name is taken only while no name is set, so a localised one that stands
            // earlier in the file survives.
            if (nameRank > suffixes.size()) {
                entry.name = unescape(value);
                nameRank = suffixes.size();
            }
        } else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(QLatin1Char(']'))) {
            // "Name[" has 5 characters and the brackets and key word 6 in all: "Name[de]" has 8,
            // so mid(5, 2) gives "de".
            const auto rank = suffixes.indexOf(key.mid(5, key.size() - 6));
            // A rank of -1 is a language not asked for. Only a strictly better rank replaces the
            // name, whatever the order in the file.
            if (rank >= 0 && rank < nameRank) {
                entry.name = unescape(value);
                nameRank = rank;
            }
        } else if (key == QLatin1String("Type")) {
            entry.type = value;
        } else if (key == QLatin1String("Exec")) {
            // Stored as written, quotes included, because DesktopEntries::command() splits it into
            // words later.
            entry.exec = value;
        } else if (key == QLatin1String("TryExec")) {
            entry.tryExec = unescape(value);
        } else if (key == QLatin1String("Icon")) {
            entry.icon = unescape(value);
        } else if (key == QLatin1String("StartupWMClass")) {
            entry.startupWMClass = value;
        } else if (key == QLatin1String("Hidden")) {
            entry.hidden = isTrue(value);
        } else if (key == QLatin1String("NoDisplay")) {
            entry.noDisplay = isTrue(value);
        } else if (key == QLatin1String("OnlyShowIn")) {
            entry.onlyShowIn = list(value);
        } else if (key == QLatin1String("NotShowIn")) {
            entry.notShowIn = list(value);
        }
    }
    return entry;
}

// A variable that is set but empty counts as unset. The value is returned as it stands, and
// localeSuffixes() cuts off the encoding.
QString DesktopEntry::messagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
    return {};
}

// Gives an empty list when the variable is unset, and an entry with OnlyShowIn then counts as not
// shown.
QStringList DesktopEntry::currentDesktops() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

bool DesktopEntry::isListedApplication(const QStringList& desktops) const {
    // The checks on stored fields come first, and the one that searches the disk runs only if they
    // all pass.
    return hasMainGroup && type == QLatin1String("Application") && !name.isEmpty() && !hidden && !noDisplay &&
           isShownIn(desktops) && isTryExecInstalled();
}

bool DesktopEntry::isShownIn(const QStringList& desktops) const {
    // The exclusions are checked for all desktops first, so a match in NotShowIn beats one in
    // OnlyShowIn.
    for (const QString& desktop : desktops)
        if (notShowIn.contains(desktop)) return false;
    if (onlyShowIn.isEmpty()) return true;
    // One match is enough: with desktops "ubuntu" and "GNOME", OnlyShowIn "GNOME" shows the entry.
    for (const QString& desktop : desktops)
        if (onlyShowIn.contains(desktop)) return true;
    return false;
}

bool DesktopEntry::isTryExecInstalled() const {
    if (tryExec.isEmpty()) return true;
    if (tryExec.startsWith(QLatin1Char('/'))) {
        const QFileInfo info(tryExec);
        // isFile() is needed because folders usually carry the executable bit too.
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

QString DesktopEntry::unescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Advancing i uses up both characters, so two backslashes followed by 'n' give one
        // backslash and 'n', not a line break.
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            out += next;
            break; // "\\" and "\;" keep the character
        }
    }
    return out;
}

// "GNOME;KDE;" and "GNOME;KDE" both give two elements. Empty elements are dropped, and a backslash
// before anything but ';' stays in the text.
QStringList DesktopEntry::list(const QString& value) {
    QStringList out;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char(';')) {
            item += QLatin1Char(';');
            ++i;
        } else if (value[i] == QLatin1Char(';')) {
            if (!item.isEmpty()) out << item;
            item.clear();
        } else {
            item += value[i];
        }
    }
    // Adds an element that no ';' closes.
    if (!item.isEmpty()) out << item;
    return out;
}
