// SPDX-License-Identifier: MIT
#include "Platform/DrmConnectors.h"

#include "Platform/ProcFile.h"

#include <QDir>
#include <QRegularExpression>

// Finds out whether an external display is plugged in by reading the kernel's connector folders.
// hasExternalDisplay() lists them, takes the type out of each name, sorts it by placement and
// reads the status file only for external types.
std::optional<QString> DrmConnectors::connectorType(const QString& folderName) {
    // The greedy middle part leaves just the last number as index: "card0-HDMI-A-1" gives
    // "HDMI-A".
    static const QRegularExpression pattern(QStringLiteral("^card[0-9]+-(.+)-[0-9]+$"));
    const auto match = pattern.match(folderName);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

DrmConnectors::Placement DrmConnectors::placement(const QString& type) {
    static const QStringList builtIn{QStringLiteral("eDP"), QStringLiteral("LVDS"), QStringLiteral("DSI"),
                                     QStringLiteral("DPI"), QStringLiteral("Virtual")};
    static const QStringList external{
        QStringLiteral("VGA"),       QStringLiteral("DVI-I"),     QStringLiteral("DVI-D"),
        QStringLiteral("DVI-A"),     QStringLiteral("Composite"), QStringLiteral("SVIDEO"),
        QStringLiteral("Component"), QStringLiteral("DIN"),       QStringLiteral("DP"),
        QStringLiteral("HDMI-A"),    QStringLiteral("HDMI-B"),    QStringLiteral("TV"),
        QStringLiteral("SPI"),       QStringLiteral("USB")};
    // Names are compared whole and in exact case, and a type in neither list cannot count as a
    // display.
    if (builtIn.contains(type)) return Placement::builtIn;
    if (external.contains(type)) return Placement::external;
    return Placement::ignored;
}

bool DrmConnectors::hasExternalDisplay(const QString& sysRoot) {
    const QDir drm(sysRoot + QStringLiteral("/class/drm"));
    // The filter leaves out the cards themselves, such as "card0", which have no dash.
    for (const QString& name :
         drm.entryList({QStringLiteral("card*-*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        const auto type = connectorType(name);
        if (!type || placement(*type) != Placement::external) continue;
        const auto status = ProcFile::readLine(drm.filePath(name) + QStringLiteral("/status"));
        // The whole word is compared, since "disconnected" contains it too. An unreadable status
        // is passed over.
        if (status && *status == "connected") return true;
    }
    return false;
}
