// SPDX-License-Identifier: MIT
#include "Platform/AppUnit.h"

#include <QByteArray>

namespace {

// Extracts application ids from systemd unit names and finds such a unit in cgroup text. The
// cgroup search hands candidate path components to parse(), which strips the suffix, splits
// launcher from id at the first raw dash and only then decodes the escapes. Decoding first would
// turn an escaped dash, \x2d, into a false separator.
int hexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

// Meant for decoded text, because an escape such as \x0a hides a control character in the raw
// name.
bool hasControl(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// Strips the random part: "-N.scope", "@N.service" or a bare ".service".
std::optional<QStringView> stripSuffix(QStringView rest) {
    if (rest.endsWith(u".scope")) {
        rest.chop(6);
        const auto dash = rest.lastIndexOf(u'-');
        // The part before the last dash must not be empty: "foo-42" gives "foo", while "foo" and
        // "-42" are rejected.
        if (dash <= 0) return std::nullopt;
        return rest.left(dash);
    }
    if (rest.endsWith(u".service")) {
        rest.chop(8);
        const auto at = rest.indexOf(u'@');
        if (at >= 0) rest = rest.left(at);
        return rest;
    }
    return std::nullopt;
}

bool isUuid(QStringView text) {
    if (text.size() != 36) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != u'-' : hexValue(text[i]) < 0) return false;
    }
    return true;
}

// Snap and app names are lower-case letters, digits and dashes (an app's may be upper-case too); an
// installed instance of a snap adds _<key>.
bool isSnapWord(QStringView word, bool instance) {
    if (word.isEmpty() || word.startsWith(u'-') || word.endsWith(u'-')) return false;
    for (QChar c : word)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && !(instance && c == u'_'))
            return false;
    return true;
}

// snap.<snap>.<app>-<uuid>.scope, or .<uuid> in the older form; hooks (snap.<snap>.hook.<name>-…) are no
// app, and a snap's services are daemons, not what the user started.
std::optional<AppUnit> parseSnap(QStringView unitName) {
    constexpr qsizetype prefix = 5, suffix = 6, uuid = 36; // "snap.", ".scope"
    if (!unitName.endsWith(u".scope") || unitName.size() < prefix + uuid + 1 + suffix) return std::nullopt;
    QStringView tag = unitName.sliced(prefix, unitName.size() - prefix - suffix);
    if (!isUuid(tag.right(uuid))) return std::nullopt;
    const QChar separator = tag.at(tag.size() - uuid - 1);
    if (separator != u'-' && separator != u'.') return std::nullopt;
    tag.chop(uuid + 1);
    const auto dot = tag.indexOf(u'.');
    if (dot < 0) return std::nullopt;
    const QStringView snap = tag.left(dot), app = tag.mid(dot + 1);
    if (!isSnapWord(snap, true) || !isSnapWord(app, false)) return std::nullopt;
    // snapd names an instance's entries <snap>+<key>_<file>, the file normally named after the app.
    AppUnit unit;
    unit.launcher = QStringLiteral("snap");
    unit.applicationId = snap.toString().replace(u'_', u'+') + u'_' + app.toString();
    unit.unescapedRest = unit.applicationId;
    const QStringView snapName = snap.left(snap.indexOf(u'_'));
    unit.snapCommand = app == snapName ? snap.toString() : snap.toString() + u'.' + app.toString();
    return unit;
}

} // namespace

std::optional<QString> AppUnit::unescape(QStringView text) {
    // Collects bytes rather than characters, since one UTF-8 character may span several escapes:
    // \xc3\xa9 is a single "é".
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 3 < text.size() && text[i + 1] == u'x') {
            const int hi = hexValue(text[i + 2]);
            const int lo = hexValue(text[i + 3]);
            if (hi >= 0 && lo >= 0) {
                const char byte = static_cast<char>(hi * 16 + lo);
                if (byte == 0) return std::nullopt;
                bytes.append(byte);
                // With the loop's own increment this skips all four characters of the escape.
                i += 3;
                continue;
            }
        }
        bytes.append(text.mid(i, 1).toUtf8());
    }
    return QString::fromUtf8(bytes);
}

std::optional<AppUnit> AppUnit::parse(QStringView unitName) {
    if (unitName.startsWith(u"snap.")) return parseSnap(unitName);
    if (!unitName.startsWith(u"app-")) return std::nullopt;
    const auto core = stripSuffix(unitName.mid(4));
    if (!core || core->isEmpty()) return std::nullopt;
    // Escaped ids carry no raw dash, so a remaining dash separates the launcher from the id.
    const auto dash = core->indexOf(u'-');
    AppUnit unit;
    const auto id = unescape(dash < 0 ? *core : core->mid(dash + 1));
    const auto whole = unescape(*core);
    if (!id || !whole || id->isEmpty() || hasControl(*id) || hasControl(*whole)) return std::nullopt;
    if (dash >= 0) unit.launcher = core->left(dash).toString();
    unit.applicationId = *id;
    unit.unescapedRest = *whole;
    return unit;
}

std::optional<QString> AppUnit::unitOfCgroup(QByteArrayView text) {
    std::optional<QString> found;
    while (!text.isEmpty()) {
        const auto end = text.indexOf('\n');
        const QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        // "hierarchy:controllers:path"; the unified hierarchy is "0::".
        const auto first = line.indexOf(':');
        const auto second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0) continue;
        QByteArrayView path = line.sliced(second + 1);
        while (!path.isEmpty()) {
            const auto slash = path.lastIndexOf('/');
            const QByteArrayView component = path.sliced(slash + 1);
            path = slash < 0 ? QByteArrayView() : path.first(slash);
            if (!component.startsWith("app-") && !component.startsWith("snap.")) continue;
            const QString name = QString::fromUtf8(component);
            if (!parse(name)) continue;
            if (!found || line.startsWith("0::")) found = name;
            break;
        }
    }
    return found;
}
