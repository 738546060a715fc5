// SPDX-License-Identifier: MIT
#include "Settings/InstalledApps.h"

#include "Platform/DesktopEntries.h"
#include "Platform/Identity.h"

#include <QCollator>
#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <thread>

namespace {
// A rule that waits for Vellmora itself would hold whenever it is looked at.
bool isOwnEntry(const QString& desktopId) {
    // Both appAt() and scanInstalledApps() filter through this one comparison, so an exact match
    // on the id is what keeps the entry out of the picker and out of hand-picked files alike.
    return desktopId == QLatin1String(Identity::desktopId);
}
} // namespace

// As the default argument of loadInstalledApps() this is evaluated in the caller's thread at each
// call; the scan thread only gets the finished lists.
InstalledApps::Sources InstalledApps::Sources::standard() {
    return {DesktopEntries::standardDirs(), DesktopEntry::currentDesktops(), DesktopEntry::messagesLocale()};
}

QList<AppRef> InstalledApps::scanInstalledApps(const Sources& sources) {
    QList<AppRef> apps;
    for (const auto& app :
         DesktopEntries::applications(sources.applicationDirs, sources.desktops, sources.locale))
        if (!isOwnEntry(app.id)) apps.append({app.id, app.entry.name});
    sortByName(apps);
    return apps;
}

void InstalledApps::loadInstalledApps(QObject* receiver, std::function<void(QList<AppRef>)> done,
                                      Sources sources) {
    // A null receiver makes the guard empty from the start, so the scan would run and done would
    // never be called.
    QPointer<QObject> guard(receiver);
    // Delivered through the application object, which outlives the receiver; a scan whose receiver has
    // gone finishes on its own and its result goes nowhere.
    std::thread([guard, done = std::move(done), sources = std::move(sources)] {
        QList<AppRef> apps = scanInstalledApps(sources);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [guard, done, apps = std::move(apps)] {
                // The guard is tested here, in the application object's thread, and not in the
                // scan thread, so the test and the call to done happen in one turn of that event
                // loop.
                if (guard) done(apps);
            },
            Qt::QueuedConnection);
    }).detach();
}

std::optional<AppRef> InstalledApps::appAt(const QString& desktopFile, const Sources& sources) {
    // The suffix is tested before the file is read and is case-sensitive, so "tool.DESKTOP" is
    // refused unread.
    if (!desktopFile.endsWith(QLatin1String(".desktop"))) return std::nullopt;
    const auto entry = DesktopEntry::read(desktopFile, sources.locale);
    if (!entry || !entry->hasMainGroup || entry->type != QLatin1String("Application") ||
        entry->name.isEmpty())
        return std::nullopt;
    const QString id = DesktopEntries::idOf(desktopFile, sources.applicationDirs);
    if (isOwnEntry(id)) return std::nullopt;
    return AppRef{id, entry->name};
}

namespace {

// The runs of a name: digits and everything else, alternating.
QStringList runs(const QString& text) {
    // "App 10b" gives "App ", "10", "b". No run is ever empty, which lets sortByName() look at the
    // first character of each; an empty name gives no runs at all.
    QStringList out;
    for (qsizetype i = 0; i < text.size();) {
        const bool digits = text[i].isDigit();
        qsizetype j = i;
        while (j < text.size() && text[j].isDigit() == digits)
            ++j;
        out << text.mid(i, j - i);
        i = j;
    }
    return out;
}

int compareNumbers(QString a, QString b) {
    // Leading zeros go, but one digit stays, so "007" becomes "7" and "000" becomes "0".
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    // Without leading zeros the longer number is the larger: 9 against 10 is settled by length. No
    // conversion to an integer takes place, so long runs cannot overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

void InstalledApps::sortByName(QList<AppRef>& apps) {
    // The collator's own numeric mode is missing under the C locale, so runs of digits are compared here.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto compare = [&](const QString& a, const QString& b) {
        const QStringList left = runs(a), right = runs(b);
        for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
            const bool numbers = left[i][0].isDigit() && right[i][0].isDigit();
            const int order =
                numbers ? compareNumbers(left[i], right[i]) : collator.compare(left[i], right[i]);
            if (order != 0) return order;
        }
        // All shared runs were equal, so the name with fewer runs comes first: "App" before "App
        // 2", and an empty name before both. "App 2" precedes "App 10" already at the second run.
        return int(left.size() - right.size());
    };
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const AppRef& a, const AppRef& b) { return compare(a.name, b.name) < 0; });
}
