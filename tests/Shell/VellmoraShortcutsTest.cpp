// SPDX-License-Identifier: MIT
#include "Shell/VellmoraShortcuts.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {
// Group name → its key=value lines, of the built desktop entry.
QMap<QString, QMap<QString, QString>> desktopEntry() {
    QMap<QString, QMap<QString, QString>> groups;
    QFile file(QStringLiteral(VELLMORA_BINARY_DIR "/data/org.vellmora.Vellmora.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !line.startsWith(u'#'))
            groups[group][line.left(eq)] = line.mid(eq + 1);
    }
    return groups;
}
} // namespace

// Start and stop are the launcher's actions; the status question is not, as its printed answer would
// reach no one from a launcher.
TEST(VellmoraShortcutsTest, TheDesktopEntryOffersStartAndStop) {
    const auto entry = desktopEntry();
    ASSERT_TRUE(entry.contains("Desktop Entry"));
    const QStringList actions = entry["Desktop Entry"]["Actions"].split(u';', Qt::SkipEmptyParts);
    ASSERT_EQ(actions.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& shortcut = VellmoraShortcuts::appShortcuts[size_t(i)];
        const auto action = entry["Desktop Action " + actions.at(i)];
        EXPECT_EQ(action["Name"], QString::fromUtf8(shortcut.actionTitle));
        EXPECT_TRUE(action["Exec"].endsWith(QStringLiteral("/vellmoractl ") + shortcut.command))
            << action["Exec"].toStdString();
    }
    for (const QString& group : entry.keys())
        EXPECT_FALSE(entry[group].value("Exec").endsWith(QStringLiteral(" status"))) << group.toStdString();
    // Keywords are single words, as launchers match them.
    const QStringList keywords = entry["Desktop Entry"]["Keywords"].split(u';', Qt::SkipEmptyParts);
    EXPECT_GE(keywords.size(), 5);
    for (const QString& keyword : keywords)
        EXPECT_FALSE(keyword.contains(u' ')) << keyword.toStdString();
    EXPECT_TRUE(keywords.contains(QStringLiteral("awake")));
    EXPECT_FALSE(entry["Desktop Entry"]["Comment"].isEmpty());
    EXPECT_FALSE(entry["Desktop Entry"]["GenericName"].isEmpty());
}
