// SPDX-License-Identifier: MIT
#include "Platform/SettingsFile.h"

#include "Platform/InotifyWatcher.h"
#include "Platform/XdgBaseDirectories.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <sys/inotify.h>

namespace {
const QString base64Key = QStringLiteral("base64");

std::optional<QByteArray> dataOf(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.value(base64Key).isString()) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(object.value(base64Key).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

QVariant toObject(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // toInteger gives the default for a fraction or a number beyond 64 bits; two defaults tell it apart.
        const qint64 a = value.toInteger(0);
        if (a == value.toInteger(1)) return qlonglong(a);
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        if (const auto data = dataOf(value)) return *data;
        return QVariant::fromValue(value);
    default:
        return QVariant::fromValue(value);
    }
}

} // namespace

SettingsFile::SettingsFile(const QString& filePath, Limits limits) : disk(filePath, limits) {
    writer.setMaxThreadCount(1);
    // A parked thread never wakes up to expire: no wake-ups while nothing is written.
    writer.setExpiryTimeout(-1);
    retry.setSingleShot(true);
    connect(&retry, &QTimer::timeout, this, &SettingsFile::requestWrite);
    const SettingsDisk::Look start = disk.look(SettingsDisk::Moment::start);
    if (start.kind == SettingsDisk::Look::Kind::read) entries = start.entries;
    aside = start.aside;
    watch();
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { (void)sync(); });
}

SettingsFile::~SettingsFile() {
    (void)sync();
}

QString SettingsFile::standardFilePath() {
    return XdgBaseDirectories::configHome() + QStringLiteral("/vellmora/defaults.json");
}

void SettingsFile::watch() {
    // The watcher needs an event loop's thread; a store made before the application is never watched.
    if (!QCoreApplication::instance()) return;
    if (!watcher) {
        watcher = std::make_unique<InotifyWatcher>();
        connect(
            watcher.get(), &InotifyWatcher::entryChanged, this,
            [this](const QString& folder, const QString& name, uint32_t) { onEntryChanged(folder, name); });
    }
    // The folder, since a replace by rename swaps the file's inode; and the folder above it, so a folder
    // removed and made anew is watched again.
    const QFileInfo file(filePath());
    const QString folder = file.absolutePath();
    if (QFileInfo(folder).isDir())
        (void)watcher->addWatch(folder, IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                            IN_DELETE | IN_ATTRIB);
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && QFileInfo(parent).isDir())
        (void)watcher->addWatch(parent, IN_CREATE | IN_MOVED_TO);
}

void SettingsFile::onEntryChanged(const QString& folder, const QString& name) {
    const QFileInfo file(filePath());
    if (folder == file.absolutePath() && name != file.fileName()) return;
    if (folder != file.absolutePath() && name != QFileInfo(file.absolutePath()).fileName()) return;
    watch();
    requestLook();
}

void SettingsFile::reload() {
    (void)sync();
    looked(disk.look(SettingsDisk::Moment::change));
}

Result<void> SettingsFile::sync() {
    // Each result may start the next piece of work; done when the writer has nothing left.
    do {
        writer.waitForDone();
        deliverResults();
    } while (busy);
    if (failure) return *failure;
    return {};
}

Result<QString> SettingsFile::keepCopy() {
    (void)sync();
    return disk.keepCopy();
}

void SettingsFile::requestWrite() {
    writeWanted = true;
    if (!busy) startNext();
}

void SettingsFile::requestLook() {
    lookWanted = true;
    if (!busy) startNext();
}

// One piece of work at a time, so the writes keep their order and each starts from the file the last
// one left: a write (which looks at the file too), else a look.
void SettingsFile::startNext() {
    if (std::exchange(writeWanted, false)) {
        lookWanted = false;
        retry.stop();
        if (pending.isEmpty()) return startNext();
        const SettingsText::Entries all = entries;
        const SettingsDisk::Changes changes = pending;
        const QStringList keys = std::exchange(changedSinceWrite, {});
        runOnWriter([this, all, changes, keys] {
            const SettingsDisk::Written written = disk.write(all, changes);
            return [this, written, changes, keys] { wrote(written, changes, keys); };
        });
    } else if (std::exchange(lookWanted, false)) {
        runOnWriter([this] {
            const SettingsDisk::Look seen = disk.look(SettingsDisk::Moment::change);
            return [this, seen] { looked(seen); };
        });
    }
}

// Runs work on the writer thread; what it returns runs on this one, at the next turn of its event loop
// or in sync(), whichever comes first.
template <class Work> void SettingsFile::runOnWriter(Work work) {
    busy = true;
    writer.start([this, work = std::move(work)] {
        auto then = work();
        {
            const std::lock_guard lock(resultsLock);
            results.emplace_back(std::move(then));
        }
        QMetaObject::invokeMethod(this, &SettingsFile::deliverResults, Qt::QueuedConnection);
    });
}

void SettingsFile::deliverResults() {
    for (;;) {
        std::function<void()> next;
        {
            const std::lock_guard lock(resultsLock);
            if (results.empty()) return;
            next = std::move(results.front());
            results.pop_front();
        }
        busy = false;
        next();
    }
}

void SettingsFile::wrote(const SettingsDisk::Written& written, const SettingsDisk::Changes& changes,
                         const QStringList& keys) {
    if (written.readIn) takeEntries(*written.readIn);
    for (const SetAside& kept : written.keptAside)
        emit keptAside(kept);
    if (written.retryInMs >= 0) {
        // Put off while a hand edit settles: these changes go with the next write.
        for (const QString& key : keys)
            if (!changedSinceWrite.contains(key)) changedSinceWrite << key;
        retry.start(int(written.retryInMs));
    } else if (written.failure) {
        if (written.refusedAgainst) {
            // Refused for its size: the keys keep what the file holds, unless changed again since.
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
                if (!stillPending(it.key(), *it)) continue;
                pending.remove(it.key());
                if (const auto was = written.refusedAgainst->constFind(it.key());
                    was != written.refusedAgainst->constEnd())
                    entries.insert(it.key(), *was);
                else
                    entries.remove(it.key());
            }
        }
        failure = written.failure;
        if (!keys.isEmpty()) emit writeFailed(keys, written.failure->message);
    } else {
        failure.reset();
        // In the file now, unless changed again since.
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            if (stillPending(it.key(), *it)) pending.remove(it.key());
        watch();
    }
    // A failed write is tried again with the next change, not at once.
    if (written.failure && changedSinceWrite.isEmpty()) writeWanted = false;
    startNext();
}

bool SettingsFile::stillPending(const QString& key, const std::optional<SettingsText::Entry>& change) const {
    const auto it = pending.constFind(key);
    return it != pending.constEnd() && *it == change;
}

void SettingsFile::looked(const SettingsDisk::Look& seen) {
    if (seen.kind != SettingsDisk::Look::Kind::read) return startNext();
    takeEntries(seen.entries);
    // A write put off while the file was unparsable goes now that it reads again.
    if (!pending.isEmpty()) writeWanted = true;
    startNext();
}

void SettingsFile::takeEntries(const SettingsText::Entries& read) {
    const SettingsText::Entries before = entries;
    entries = read;
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        if (*it)
            entries.insert(it.key(), **it);
        else
            entries.remove(it.key());
    }
    // By text: a value written differently counts, and the reader compares what it reads.
    QStringList changed;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        if (const auto was = before.constFind(it.key()); was == before.constEnd() || was->raw != it->raw)
            changed << it.key();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (!entries.contains(it.key())) changed << it.key();
    if (!changed.isEmpty()) emit externalChange(changed);
}

QVariant SettingsFile::object(const QString& key) const {
    const auto it = entries.constFind(key);
    if (it == entries.constEnd()) return {};
    return toObject(it->value);
}

QMap<QString, QVariant> SettingsFile::dictionaryRepresentation() const {
    QMap<QString, QVariant> all;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        all.insert(it.key(), toObject(it->value));
    return all;
}

void SettingsFile::setBool(const QString& key, bool value) {
    change(key, SettingsText::entry(value));
}
void SettingsFile::setInteger(const QString& key, qint64 value) {
    change(key, SettingsText::entry(value));
}
void SettingsFile::setString(const QString& key, const QString& value) {
    change(key, SettingsText::entry(value));
}
void SettingsFile::setData(const QString& key, const QByteArray& value) {
    change(key, SettingsText::entry(QJsonObject{{base64Key, QString::fromLatin1(value.toBase64())}}));
}
void SettingsFile::setJson(const QString& key, const QJsonValue& value) {
    change(key, SettingsText::entry(value));
}
void SettingsFile::setEntry(const QString& key, const SettingsText::Entry& entry) {
    change(key, entry);
}
void SettingsFile::removeObject(const QString& key) {
    change(key, std::nullopt);
}

void SettingsFile::change(const QString& key, std::optional<SettingsText::Entry> entry) {
    pending.insert(key, entry);
    if (!changedSinceWrite.contains(key)) changedSinceWrite << key;
    if (entry)
        entries.insert(key, *entry);
    else
        entries.remove(key);
    // A write put off for a settling hand edit takes this change along when it goes.
    if (!retry.isActive()) requestWrite();
}
