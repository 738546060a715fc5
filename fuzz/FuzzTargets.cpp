// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

#include "Engine/PowerSourceMonitor.h"
#include "Engine/Rule.h"
#include "Engine/SettingsStore.h"
#include "Platform/AppUnit.h"
#include "Platform/AutostartEntry.h"
#include "Platform/DesktopEntries.h"
#include "Platform/DesktopEntry.h"
#include "Platform/DrmConnectors.h"
#include "Platform/NetDev.h"
#include "Platform/PowerSupplySysfs.h"
#include "Platform/ProcStat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <sys/stat.h>

namespace {

// The parsers log what they reject; at thousands of inputs a second that is only noise.
void silenceLog() {
    static const bool once = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)once;
}

QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A folder of the process's own for the parsers that read files.
const QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString writeFile(const QString& relative, const QByteArray& contents) {
    const QString path = scratch().filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(contents);
    return path;
}

} // namespace

namespace fuzz {

// A small cap keeps each run quick; a file over it is kept aside as over any cap.
constexpr qint64 fuzzCap = 64 * 1024;

// What may sit where the settings file belongs, named by a first byte no JSON text starts with: a FIFO,
// a link to /dev/zero, a file over the size cap, a folder. Any other input is the file's text.
void placeSettingsFile(const QString& path, const QByteArray& input) {
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    if (input.size() < 2 || input[0] != '\0') {
        writeFile(QStringLiteral("vellmora/defaults.json"), input);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (input[1] % 4) {
    case 0:
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        break;
    case 1:
        QFile::link(QStringLiteral("/dev/zero"), path);
        break;
    case 2:
        writeFile(QStringLiteral("vellmora/defaults.json"),
                  "{\"pad\": \"" + QByteArray(fuzzCap, 'x') + "\"}");
        break;
    default:
        QDir().mkpath(path);
    }
}

// The settings file as the user may have left it, read through the store as at start, then one write
// that keeps (or sets aside) what was there.
int settings(const uint8_t* data, size_t size) {
    silenceLog();
    const QString path = scratch().filePath(QStringLiteral("vellmora/defaults.json"));
    placeSettingsFile(path, bytes(data, size));
    SettingsFile defaults(path, SettingsFile::Limits{.maximumSize = fuzzCap, .settleMs = 0});
    {
        SettingsStore settings{Defaults(defaults)};
        (void)settings.shortcut();
        (void)defaults.dictionaryRepresentation();
        settings.setWarnBeforeEnd(!settings.warnBeforeEnd());
    }
    return 0;
}

// The stored rule list: whatever decodes must encode and decode to the same list.
int rules(const uint8_t* data, size_t size) {
    silenceLog();
    const auto rules = Rule::decodeList(bytes(data, size));
    if (!rules) return 0;
    for (const Rule& rule : *rules) {
        (void)rule.title();
        (void)rule.detail();
    }
    const auto again = Rule::decodeList(Rule::encodeList(*rules));
    if (!again || *again != *rules) std::abort();
    return 0;
}

// Desktop entries of installed applications and autostart entries, as any package may ship them.
int desktopEntry(const uint8_t* data, size_t size) {
    silenceLog();
    const QByteArray text = bytes(data, size);
    const QString path = writeFile(QStringLiteral("applications/fuzz.desktop"), text);
    if (const auto entry = DesktopEntry::read(path, QStringLiteral("de_DE@euro"))) {
        (void)entry->isShownIn({QStringLiteral("GNOME"), QStringLiteral("XFCE")});
        (void)DesktopEntries::program(entry->exec);
        (void)DesktopEntry::list(entry->exec);
    }
    const QString value = QString::fromUtf8(text);
    (void)DesktopEntry::unescape(value);
    // Whatever quoting we write must read back as the arguments it was written from.
    if (const auto arguments = AutostartEntry::execArguments(value); arguments && !arguments->isEmpty()) {
        const auto again = AutostartEntry::execArguments(AutostartEntry::execValue(*arguments));
        if (!again || *again != *arguments) std::abort();
    }
    return 0;
}

// The /proc and sysfs files the sensors read: the first byte picks the reader, the rest is the file.
int sensors(const uint8_t* data, size_t size) {
    silenceLog();
    if (size == 0) return 0;
    const QByteArray text = bytes(data + 1, size - 1);
    const std::string_view view(text.constData(), static_cast<size_t>(text.size()));
    switch (data[0] % 5) {
    case 0:
        (void)ProcStat::parse(view);
        break;
    case 1:
        (void)NetDev::parse(view);
        break;
    case 2:
        if (const auto unit = AppUnit::unitOfCgroup(QByteArrayView(text))) (void)AppUnit::parse(*unit);
        (void)AppUnit::unescape(QString::fromUtf8(text));
        break;
    case 3: {
        // A battery whose files hold the input's lines in turn, and a mains supply.
        const QList<QByteArray> lines = text.split('\n');
        const char* files[] = {"status",      "capacity",   "energy_now",
                               "energy_full", "charge_now", "charge_full"};
        for (size_t i = 0; i < std::size(files); ++i)
            writeFile(QStringLiteral("sys/class/power_supply/BAT0/%1").arg(QLatin1String(files[i])),
                      lines.value(static_cast<qsizetype>(i)));
        writeFile(QStringLiteral("sys/class/power_supply/BAT0/type"), "Battery\n");
        writeFile(QStringLiteral("sys/class/power_supply/AC/type"), "Mains\n");
        writeFile(QStringLiteral("sys/class/power_supply/AC/online"), lines.value(6));
        (void)PowerSourceMonitor::stateFromSysfs(
            PowerSupplySysfs::read(scratch().filePath(QStringLiteral("sys"))));
        break;
    }
    case 4: {
        const QString name = QString::fromUtf8(text).remove(u'/');
        if (const auto type = DrmConnectors::connectorType(name)) (void)DrmConnectors::placement(*type);
        break;
    }
    }
    return 0;
}

const Target targets[] = {
    {"settings", settings}, {"rules", rules}, {"desktop-entry", desktopEntry}, {"sensors", sensors}};

const Target* find(std::string_view name) {
    for (const Target& t : targets)
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace fuzz
