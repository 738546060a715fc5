// SPDX-License-Identifier: MIT
#include "Platform/PowerSupplySysfs.h"

#include "Platform/ProcFile.h"

#include <QDir>

namespace {
// Absent when the file can't be read or its line isn't wholly one decimal number. An empty line
// also fails toLongLong, so it gives no value rather than 0.
std::optional<int64_t> number(const QString& path) {
    const auto line = ProcFile::readLine(path);
    if (!line) return std::nullopt;
    bool ok = false;
    const qlonglong value = line->toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}
// An unreadable file and an empty one both give an empty string, so callers can't tell them apart.
QString text(const QString& path) {
    return QString::fromUtf8(ProcFile::readLine(path).value_or(QByteArray()));
}
} // namespace

std::vector<PowerSupplySysfs::Supply> PowerSupplySysfs::read(const QString& sysRoot) {
    std::vector<Supply> supplies;
    const QDir dir(sysRoot + QStringLiteral("/class/power_supply"));
    // Sorting by name keeps the order of supplies steady between reads. A missing directory lists
    // nothing, so the result is an empty vector.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString base = dir.filePath(name) + QLatin1Char('/');
        Supply s;
        s.name = name;
        s.type = text(base + QStringLiteral("type"));
        s.scope = text(base + QStringLiteral("scope"));
        s.status = text(base + QStringLiteral("status"));
        // Without this file the field stays absent, which differs from false. Values other than 0,
        // such as 2, count as online.
        if (const auto online = number(base + QStringLiteral("online"))) s.online = *online != 0;
        s.capacity = number(base + QStringLiteral("capacity"));
        s.energyNow = number(base + QStringLiteral("energy_now"));
        s.energyFull = number(base + QStringLiteral("energy_full"));
        s.chargeNow = number(base + QStringLiteral("charge_now"));
        s.chargeFull = number(base + QStringLiteral("charge_full"));
        supplies.push_back(std::move(s));
    }
    return supplies;
}
